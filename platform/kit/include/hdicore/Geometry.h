// UI geometry in points: origin top left, y growing downwards.
#pragma once

namespace hdi {
namespace core {

struct Point {
  double x = 0;
  double y = 0;
  Point() = default;
  Point(double x_, double y_) : x(x_), y(y_) {}
};

struct Size {
  double width = 0;
  double height = 0;
  Size() = default;
  Size(double width_, double height_) : width(width_), height(height_) {}
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double width, double height) : origin(x, y), size(width, height) {}
  Rect(const Point& origin_, const Size& size_) : origin(origin_), size(size_) {}
  double right() const { return origin.x + size.width; }
  double bottom() const { return origin.y + size.height; }
};

}  // namespace core
}  // namespace hdi
