#include "placement.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {
using Span = std::pair<int, int>;  // start, length

// The spans of one axis worth trying: each of the sizes (and every length
// between two edges that lies between them) starting or ending at an edge
// of the area, of the lesson or of what is to stay clear, within the area.
std::vector<Span> Spans(int from, int length, int low, int high, const std::vector<int>& edges) {
  std::set<Span> spans;
  const auto add = [&](int start, int size) {
    if (start >= from && start + size <= from + length) spans.insert({start, size});
  };
  for (const int e : edges) {
    for (const int size : {low, high}) {
      add(e, size);
      add(e - size, size);
    }
    for (const int end : edges)
      if (end - e >= low && end - e <= high) add(e, end - e);
  }
  return {spans.begin(), spans.end()};
}

qint64 Overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}
}  // namespace

QRect PlaceBeside(const QRect& lesson, const QList<QRect>& keepClear, QSize preferred, QSize minimum,
                  const QRect& area) {
  const QSize high = preferred.boundedTo(area.size());
  const QSize low = minimum.boundedTo(high);
  std::vector<int> xs{area.left(), area.right() + 1, lesson.left(), lesson.right() + 1};
  std::vector<int> ys{area.top(), area.bottom() + 1, lesson.top(), lesson.bottom() + 1};
  for (const QRect& r : keepClear) {
    xs.insert(xs.end(), {r.left(), r.right() + 1});
    ys.insert(ys.end(), {r.top(), r.bottom() + 1});
  }
  const std::vector<Span> columns = Spans(area.left(), area.width(), low.width(), high.width(), xs);
  const std::vector<Span> rows = Spans(area.top(), area.height(), low.height(), high.height(), ys);

  // Smaller is better, in this order: what is kept clear covered; whether
  // the lesson is covered at all. Clear of it: the side, then the larger.
  // Over it: the lesson covered, less half the window's size, so that the
  // window grows over the lesson only where less than half of what it gains
  // covers the lesson. Last, how far from beside the lesson's right edge at its top.
  using Score = std::tuple<qint64, bool, qint64, qint64, qint64>;
  QRect best(area.topLeft(), low);
  Score bestScore{};
  bool found = false;
  for (const Span& column : columns) {
    for (const Span& row : rows) {
      const QRect r(column.first, row.first, column.second, row.second);
      qint64 covered = 0;
      for (const QRect& clear : keepClear) covered += Overlap(r, clear);
      const int side = r.left() > lesson.right() ? 0 : r.right() < lesson.left() ? 1 : 2;
      const QPoint beside = side == 1 ? QPoint(lesson.left() - r.width(), lesson.top()) : QPoint(lesson.right() + 1, lesson.top());
      const qint64 dx = r.left() - beside.x(), dy = r.top() - beside.y();
      const qint64 over = Overlap(r, lesson), size = qint64(r.width()) * r.height();
      const Score score = over ? Score{covered, true, 2 * over - size, 0, dx * dx + dy * dy}
                               : Score{covered, false, side, -size, dx * dx + dy * dy};
      if (!found || score < bestScore) {
        best = r;
        bestScore = score;
        found = true;
      }
    }
  }
  return best;
}
