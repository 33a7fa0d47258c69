# Sourced by the other scripts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# installed NAME[:ARCH]: a name without an architecture means this machine's own (or one for all).
installed() {
  local name=${1%%:*} arch=${1#*:}
  [[ $1 == *:* ]] || arch=$(dpkg --print-architecture)
  dpkg-query -W -f '${db:Status-Status} ${Architecture}\n' "$name" 2>/dev/null | grep -qxE "installed ($arch|all)"
}

# need GROUP...: installs what is missing of those groups of scripts/packages.
need() {
  local group package missing=() sudo=()
  for group in "$@"; do
    for package in $(awk -v group="$group" '$1 == group { $1 = ""; print }' "$root/scripts/packages"); do
      installed "$package" || missing+=("$package")
    done
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || sudo=(sudo)
  # Libraries for the ARM build install beside the native ones.
  if [[ " ${missing[*]}" == *:armhf* ]] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
    "${sudo[@]}" dpkg --add-architecture armhf
  fi
  echo "Installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build_folder PRESET
build_folder() {
  if [[ $1 == release ]]; then echo "$root/build"; else echo "$root/build-$1"; fi
}

# build PRESET [TARGET...]: progress goes to standard error.
build() {
  local folder
  folder=$(build_folder "$1")
  [[ -f $folder/build.ninja ]] || cmake -S "$root" --preset "$1" --log-level=WARNING >/dev/null
  if [[ -t 2 ]]; then ninja -C "$folder" "${@:2}" >&2; else ninja --quiet -C "$folder" "${@:2}" >&2; fi
}
