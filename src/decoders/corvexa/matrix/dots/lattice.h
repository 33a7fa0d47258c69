// A lattice of dots, explored node by node from one of them.
#pragma once

#include <array>
#include <optional>

#include "decoders/corvexa/matrix/dots/spectrum.h"

namespace kestro {

struct CorvexaContext;

class CvxLattice {
 public:
  // The axes have the context's fraction bits; class 1 is the colour of the dots.
  CvxLattice(CorvexaContext& ctx, CvxLatticeAxes axes) : ctx_(ctx), axes_(axes) {}

  // False when there is no dot at the seed, or the lattice is too large.
  bool Walk(CvxPoint seed);
  // Visits the few nodes that the walk has jumped over. False when they are too many.
  bool FillGaps();

  // The outermost dots.
  const Rect& Box() const { return box_; }
  bool DotAt(CvxPoint node) const { return At(node).dot; }
  CvxPoint PositionOf(CvxPoint node) const { return At(node).position; }

 private:
  static constexpr int kWrap = 64;
  static constexpr int kLongestSpan = 60;

  struct Node {
    CvxPoint position;
    bool visited = false;
    bool dot = false;
  };

  // The dots whose neighbours are still to be visited. When it is full, the oldest is dropped.
  struct Queue {
    std::array<CvxPoint, 256> nodes;
    unsigned head = 0;
    unsigned tail = 0;

    void Push(CvxPoint node) {
      nodes[tail++ % nodes.size()] = node;
      if (tail - head > nodes.size()) ++head;
    }
    std::optional<CvxPoint> Pop() { return head != tail ? std::optional(nodes[head++ % nodes.size()]) : std::nullopt; }
  };

  static int IndexOf(CvxPoint node) { return (node.y & (kWrap - 1)) * kWrap + (node.x & (kWrap - 1)); }
  Node& At(CvxPoint node) { return nodes_[IndexOf(node)]; }
  const Node& At(CvxPoint node) const { return nodes_[IndexOf(node)]; }
  CvxPoint Predict(CvxPoint from, CvxPoint offset) const {
    return At(from).position + axes_.a * offset.x + axes_.b * offset.y;
  }

  int CvxLatticeCentreDot(CvxPoint& point, CvxPoint reach);
  int CvxLatticeProbeNode(CvxPoint node, CvxPoint position);
  bool CvxLatticeVisit(CvxPoint from, CvxPoint offset);
  void LookAhead(CvxPoint from, CvxPoint direction);
  bool FillFromNeighbour(CvxPoint node);

  CorvexaContext& ctx_;
  CvxLatticeAxes axes_;
  int minContrast_ = 12;  // for the first dot, which then sets the bar for the others
  Rect box_;
  Queue queue_;
  std::array<Node, kWrap * kWrap> nodes_;
};

}  // namespace kestro
