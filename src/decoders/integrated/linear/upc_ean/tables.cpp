/*
 * Supplies the reference patterns that measured UPC/EAN characters are matched against. The rows
 * are computed at compile time from the printed widths: one set for whole characters and two for
 * characters whose narrow elements ran together. Tables wrap these rows for PatternTable, which
 * picks one by the number of elements seen. PatternTree gives a search tree over the whole
 * characters, built on its first call from the four-element table, which must be initialized by
 * then.
 */
#include "decoders/integrated/linear/upc_ean/tables.h"

#include <algorithm>

namespace kestro::upc_ean_tables {
namespace {

constexpr int kFull = upc::kDigitElements;

// A reference weight: 0 for a one-module element, else +1 for a bar-first position and -1 for the others.
constexpr int32_t WeightOf(int element, int modules) {
  if (modules == 1) return 0;
  return element % 2 == 0 ? 1 : -1;
}

// Rows of one element count, with room for two per character value; only the first count are
// filled.
template <int kElements>
struct Rows {
  std::array<std::array<int32_t, kElements>, kValues * 2> widths{};
  std::array<std::array<int32_t, kElements>, kValues * 2> weights{};
  std::array<int, kValues * 2> values{};
  int count = 0;
};

constexpr Rows<kFull> kFullRows = [] {
  Rows<kFull> rows;
  for (int v = 0; v < kValues; ++v) {
    const auto w = PrintedWidths(v);
    for (int i = 0; i < kFull; ++i) {
      rows.widths[static_cast<size_t>(v)][static_cast<size_t>(i)] = w[static_cast<size_t>(i)] * kIntgWidthUnit;
      rows.weights[static_cast<size_t>(v)][static_cast<size_t>(i)] = WeightOf(i, w[static_cast<size_t>(i)]);
    }
    // Here the row number equals the character value, which the merged tables do not keep.
    rows.values[static_cast<size_t>(v)] = v;
  }
  rows.count = kValues;
  return rows;
}();

// A character whose two adjacent one-module elements ran together: they count as one element of 2 modules, weight 0.
constexpr Rows<3> kMergedPairRows = [] {
  Rows<3> rows;
  for (int v = 0; v < kValues; ++v) {
    const auto w = PrintedWidths(v);
    for (int j = 0; j + 1 < kFull; ++j) {
      // A character can give more than one row: 1, 1, 1, 4 yields both 2, 1, 4 and 1, 2, 4 with
      // the same value.
      if (w[static_cast<size_t>(j)] != 1 || w[static_cast<size_t>(j + 1)] != 1) continue;
      const auto n = static_cast<size_t>(rows.count++);
      int out = 0;
      for (int i = 0; i < kFull; ++i) {
        const auto o = static_cast<size_t>(out++);
        if (i == j) {
          rows.widths[n][o] = 2 * kIntgWidthUnit;
          rows.weights[n][o] = 0;
          // Steps over the second element of the pair, which the merged one already includes.
          ++i;
          continue;
        }
        rows.widths[n][o] = w[static_cast<size_t>(i)] * kIntgWidthUnit;
        // The weight follows the element's place before merging, so bars stay bars: 1, 1, 3, 2
        // becomes 2, 3, 2 with weights 0, +1, -1.
        rows.weights[n][o] = WeightOf(i, w[static_cast<size_t>(i)]);
      }
      rows.values[n] = v;
    }
  }
  return rows;
}();

// 6 and 16, whose three one-module elements ran together into one of 3 modules.
constexpr Rows<2> kMergedTripleRows = [] {
  Rows<2> rows;
  for (int v = 0; v < kValues; ++v) {
    const auto w = PrintedWidths(v);
    const bool lead = w[0] == 1 && w[1] == 1 && w[2] == 1;
    const bool trail = w[1] == 1 && w[2] == 1 && w[3] == 1;
    if (!lead && !trail) continue;
    const auto n = static_cast<size_t>(rows.count++);
    const int single = lead ? 3 : 0;  // the element that stays
    // The -1 marks the merged element's place: 1, 1, 1, 4 becomes 3, 4, and 4, 1, 1, 1 becomes 4,
    // 3.
    const std::array<int, 2> order = lead ? std::array<int, 2>{-1, single} : std::array<int, 2>{single, -1};
    for (size_t o = 0; o < 2; ++o) {
      if (order[o] < 0) {
        rows.widths[n][o] = 3 * kIntgWidthUnit;
        rows.weights[n][o] = 0;
      } else {
        rows.widths[n][o] = w[static_cast<size_t>(order[o])] * kIntgWidthUnit;
        rows.weights[n][o] = WeightOf(order[o], w[static_cast<size_t>(order[o])]);
      }
    }
    rows.values[n] = v;
  }
  return rows;
}();
// In each set four digits have one narrow pair and one digit has two, so 6 rows per set and 12 in
// all; a single digit per set has the triple.
static_assert(kMergedPairRows.count == 12 && kMergedTripleRows.count == 2);

template <int kElements>
struct Table {
  std::array<IntgPatternEntry, kValues * 2> entries{};
  int count = 0;

  explicit Table(const Rows<kElements>& rows) : count(rows.count) {
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      entries[i] = {rows.values[i], rows.widths[i], rows.weights[i]};
    }
  }
  // Shows only the filled entries, so a matcher does not meet the empty rest of the array.
  IntgPatternTable View() const { return std::span(entries).first(static_cast<size_t>(count)); }
};

const Table<kFull> kFullTable(kFullRows);
const Table<3> kMergedPairTable(kMergedPairRows);
const Table<2> kMergedTripleTable(kMergedTripleRows);

// ---- The search tree over the 20 four-element rows ----

struct TreeNodeSpec {
  // A parent must stand before its children in the list, because Build reads the parent's finished
  // buckets.
  int parent;                            // -1 for the root
  int bucket;                            // of the parent, that leads here
  std::array<int32_t, kFull> reference;  // modules
};

constexpr TreeNodeSpec kTreeNodes[] = {
    {-1, 0, {1, 1, 4, 2}}, {0, 1, {1, 1, 2, 3}},  {0, 2, {1, 3, 2, 1}},  {2, 1, {1, 4, 1, 2}},  {3, 3, {1, 3, 2, 2}},
    {2, 2, {1, 4, 1, 3}},  {5, 3, {1, 4, 1, 3}},  {5, 4, {1, 1, 4, 1}},  {5, 5, {1, 1, 4, 1}},  {2, 3, {2, 1, 4, 1}},
    {9, 2, {1, 1, 4, 3}},  {9, 3, {2, 1, 2, 1}},  {2, 4, {1, 3, 1, 4}},  {12, 3, {1, 3, 1, 4}}, {0, 3, {1, 4, 1, 1}},
    {14, 1, {1, 4, 1, 2}}, {14, 2, {1, 4, 1, 2}}, {14, 3, {1, 4, 1, 3}}, {14, 4, {1, 1, 1, 4}}, {14, 5, {2, 1, 2, 1}},
    {0, 4, {1, 4, 1, 1}},  {20, 2, {4, 1, 3, 1}}, {21, 3, {4, 1, 3, 1}}, {21, 4, {2, 3, 1, 1}}, {20, 3, {3, 1, 3, 1}},
    {24, 1, {1, 1, 3, 1}}, {24, 2, {1, 1, 3, 1}}, {24, 3, {1, 3, 1, 3}}, {20, 4, {1, 2, 1, 3}}, {28, 2, {3, 1, 1, 2}},
    {28, 3, {3, 1, 1, 2}}, {20, 5, {1, 1, 1, 4}}, {0, 5, {1, 4, 1, 1}},  {0, 6, {3, 1, 1, 2}},
};
constexpr int kTreeNodeCount = static_cast<int>(std::size(kTreeNodes));
static_assert(kTreeNodeCount == 34);

constexpr int kMostBuckets = 16;
constexpr int32_t kListEnd = -1;

// Rounds to the nearest step instead of cutting down; a distance of 127 still belongs to bucket 0.
int BucketOfDistance(int32_t d) { return d <= 127 ? 0 : (d + 128) >> kIntgWidthUnitShift; }

// The nodes and views point into each other's arrays, so a Tree must stay where it was built and
// not be copied or moved.
struct Tree {
  struct Node {
    std::array<int32_t, kFull> reference{};
    // One place more than there are rows, so that a list holding all of them still ends with
    // kListEnd.
    std::array<std::array<int32_t, kValues + 1>, kMostBuckets> lists{};
    std::array<const int32_t*, kMostBuckets> bucketHeads{};
    std::array<const IntgPatternTreeNode*, kMostBuckets> children{};
    std::array<bool, kValues> covered{};
    int bucketCount = 0;
    bool hasChildren = false;
  };
  std::array<Node, kTreeNodeCount> nodes{};
  std::array<IntgPatternTreeNode, kTreeNodeCount> views{};

  Tree() {
    // Nodes are built in list order, then given views, then linked. The child spans come last,
    // since only after linking is it known which nodes have children; the others keep an empty
    // span.
    for (int n = 0; n < kTreeNodeCount; ++n) Build(n);
    for (int n = 0; n < kTreeNodeCount; ++n) {
      Node& node = nodes[static_cast<size_t>(n)];
      views[static_cast<size_t>(n)].refWidths = node.reference;
      views[static_cast<size_t>(n)].buckets = std::span(node.bucketHeads).first(static_cast<size_t>(node.bucketCount));
    }
    for (int n = 1; n < kTreeNodeCount; ++n) {
      const TreeNodeSpec& entry = kTreeNodes[n];
      Node& parent = nodes[static_cast<size_t>(entry.parent)];
      parent.children[static_cast<size_t>(entry.bucket)] = &views[static_cast<size_t>(n)];
      parent.hasChildren = true;
    }
    for (int n = 0; n < kTreeNodeCount; ++n) {
      Node& node = nodes[static_cast<size_t>(n)];
      if (node.hasChildren) {
        views[static_cast<size_t>(n)].children = std::span(node.children).first(static_cast<size_t>(node.bucketCount));
      }
    }
  }

  // The rows a node covers: all for the root, else those in its parent's buckets next to the one that leads here.
  void Build(int n) {
    const TreeNodeSpec& entry = kTreeNodes[n];
    Node& node = nodes[static_cast<size_t>(n)];
    for (int i = 0; i < kFull; ++i) {
      node.reference[static_cast<size_t>(i)] = entry.reference[static_cast<size_t>(i)] * kIntgWidthUnit;
    }
    std::array<int, kValues> bucketOf{};
    int largest = 0;
    for (int row = 0; row < kValues; ++row) {
      bool covered = entry.parent < 0;
      if (!covered) {
        const Node& parent = nodes[static_cast<size_t>(entry.parent)];
        const int b = ParentBucket(entry.parent, row);
        // The neighbouring buckets are taken in as well, so a row one rounding step off is still
        // found: a child at bucket 3 covers its parent's rows in buckets 2, 3 and 4.
        covered = parent.covered[static_cast<size_t>(row)] && b >= entry.bucket - 1 && b <= entry.bucket + 1;
      }
      node.covered[static_cast<size_t>(row)] = covered;
      if (!covered) continue;
      const int32_t d = IntgElementDistance(kFullTable.entries[static_cast<size_t>(row)].refWidths, node.reference);
      // The cap leaves room for the spare bucket added below: at most 14 + 2 = 16 buckets.
      bucketOf[static_cast<size_t>(row)] = std::min(BucketOfDistance(d), kMostBuckets - 2);
      largest = std::max(largest, bucketOf[static_cast<size_t>(row)]);
    }
    // One empty bucket is kept beyond the highest one in use.
    node.bucketCount = largest + 2;
    std::array<int, kMostBuckets> filled{};
    // Filling with the end mark first means each list is terminated wherever its rows stop.
    for (auto& list : node.lists) list.fill(kListEnd);
    for (int row = 0; row < kValues; ++row) {
      if (!node.covered[static_cast<size_t>(row)]) continue;
      const auto b = static_cast<size_t>(bucketOf[static_cast<size_t>(row)]);
      node.lists[b][static_cast<size_t>(filled[b]++)] = row;
    }
    // An empty bucket is a null pointer, not an empty list, so whoever walks the tree has to test
    // for it.
    for (size_t b = 0; b < kMostBuckets; ++b) node.bucketHeads[b] = filled[b] > 0 ? node.lists[b].data() : nullptr;
  }

  int ParentBucket(int parent, int row) const {
    const Node& node = nodes[static_cast<size_t>(parent)];
    for (int b = 0; b < node.bucketCount; ++b) {
      for (const int32_t r : node.lists[static_cast<size_t>(b)]) {
        if (r < 0) break;
        if (r == row) return b;
      }
    }
    // Far enough below zero that the range test in Build cannot take it for a neighbouring bucket.
    return -100;
  }
};

}  // namespace

IntgPatternTable PatternTable(int elements) {
  switch (elements) {
    case 2:
      return kMergedTripleTable.View();
    case 3:
      return kMergedPairTable.View();
    // Any count other than 2 or 3 gets the four-element table.
    default:
      return kFullTable.View();
  }
}

const IntgPatternTreeNode& PatternTree() {
  // Built once and kept for the rest of the program, so the returned root and all it points to
  // stay valid.
  static const Tree tree;
  return tree.views[0];
}

}  // namespace kestro::upc_ean_tables
