// The number of an IO channel.
#pragma once

namespace kestro {

enum class ChannelId : int {};
inline constexpr ChannelId kNoChannel{-1};

}  // namespace kestro
