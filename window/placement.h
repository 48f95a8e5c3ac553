// Where a window of its own goes beside the lesson's window.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// The frame for a window between `minimum` and `preferred` in size, all of
// it within `area`: covering as little of `keepClear` (the parts of the
// lesson that must stay in view) as can be; then beside `lesson`, the
// lesson's frame, right rather than left, as large as there is room for and
// top-aligned with it; else clear of the lesson elsewhere; else over it,
// where it covers least of it, growing only where less than half of what it
// gains covers the lesson. Where `area` is smaller than `minimum`, the
// window fills as much as it can.
QRect PlaceBeside(const QRect& lesson, const QList<QRect>& keepClear, QSize preferred, QSize minimum,
                  const QRect& area);
