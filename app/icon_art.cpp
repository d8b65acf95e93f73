/*
 * Holds the icon as a list of circles and polygons in a unit square and renders it in two ways.
 * Drawing builds the list once, with Box and Star working out the polygons' corners. DrawIcon
 * samples it into pixels, asking Inside which shape covers each sample, while IconSvg writes the
 * same shapes out as markup. Both depend on the list's order: the SVG is written from back to
 * front, and the pixels are searched from front to back.
 */
#include "app/icon_art.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace derby::app {
namespace {

struct Point {
    double X, Y;  // 0..1, y down
};

struct Shape {
    uint32_t Rgb;  // 0xRRGGBB, opaque
    bool Circle;
    Point Centre;
    double Radius;
    std::vector<Point> Polygon;  // used when !Circle
};

// A box of width w and length h centred on (cx, cy), turned by `degrees` clockwise, with its corners
// cut by `chamfer` (a car seen from above).
std::vector<Point> Box(double cx, double cy, double w, double h, double degrees, double chamfer) {
    // With y pointing down, the usual rotation formula turns clockwise on screen: at 90 degrees
    // the point (1, 0) goes to (0, 1), from right to down.
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double x = w / 2, y = h / 2, k = chamfer;
    // Eight corners in order round the outline, two for each cut corner. The blue car has x =
    // 0.095, y = 0.165 and k = 0.04, so its first corner is (-0.055, -0.165) before turning. k
    // must stay below both half sizes, or the edges would cross.
    const std::array<Point, 8> local = {{{-x + k, -y},
                                         {x - k, -y},
                                         {x, -y + k},
                                         {x, y - k},
                                         {x - k, y},
                                         {-x + k, y},
                                         {-x, y - k},
                                         {-x, -y + k}}};
    std::vector<Point> points;
    for (const Point& p : local)
        points.push_back({cx + p.X * c - p.Y * s, cy + p.X * s + p.Y * c});
    return points;
}

// Outer and inner points alternate, half a spike apart, and the -M_PI / 2 makes the first spike
// point straight up. For the yellow star, i = 0 gives (0.53, 0.47 - 0.13) = (0.53, 0.34), and 7
// spikes make 14 points.
std::vector<Point> Star(double cx, double cy, double outer, double inner, int spikes) {
    std::vector<Point> points;
    for (int i = 0; i < spikes * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner, a = M_PI * i / spikes - M_PI / 2;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

// Painted in order, later shapes over earlier ones.
const std::vector<Shape>& Drawing() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> s;
        auto circle = [&](uint32_t rgb, double x, double y, double r) {
            s.push_back({rgb, true, {x, y}, r, {}});
        };
        auto polygon = [&](uint32_t rgb, std::vector<Point> p) {
            s.push_back({rgb, false, {}, 0, std::move(p)});
        };
        // A radius of 0.48 leaves a margin of 0.02 on each side of the picture, so the rim is not
        // cut off at the edge.
        circle(0x3b3f4c, 0.5, 0.5, 0.48);  // the arena's wall
        circle(0xd9a54c, 0.5, 0.5, 0.41);  // its sand
        circle(0xc8913c, 0.5, 0.5, 0.27);  // the worn middle
        // The red car rams the blue one's flank.
        polygon(0x2f6fd6, Box(0.64, 0.39, 0.19, 0.33, -62, 0.04));
        // This dark box shares the angle of the car body beneath it, as does the one on the red
        // car; to turn a car, change both of its angles.
        polygon(0x1d2430, Box(0.70, 0.36, 0.13, 0.07, -62, 0.015));
        polygon(0xd63a2f, Box(0.38, 0.60, 0.20, 0.34, 38, 0.045));
        polygon(0x1d2430, Box(0.42, 0.55, 0.14, 0.07, 38, 0.015));
        polygon(0xffe14d, Star(0.53, 0.47, 0.13, 0.05, 7));
        polygon(0xffffff, Star(0.53, 0.47, 0.05, 0.02, 7));
        return s;
    }();
    return shapes;
}

// A point exactly on a circle's rim counts as inside. Comparing squares avoids a square root for
// each sample.
bool Inside(const Shape& shape, double x, double y) {
    if (shape.Circle) {
        const double dx = x - shape.Centre.X, dy = y - shape.Centre.Y;
        return dx * dx + dy * dy <= shape.Radius * shape.Radius;
    }
    // Even-odd crossing test.
    bool inside = false;
    const std::vector<Point>& p = shape.Polygon;
    // j trails i by one and starts at the last corner, so the closing edge is tested too. An edge
    // counts only if its ends lie on different sides of y, which skips horizontal edges and so
    // keeps the division from being by zero; a corner shared by two edges is not counted twice as
    // the line passes through it.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].Y > y) != (p[j].Y > y) && x < (p[j].X - p[i].X) * (y - p[i].Y) / (p[j].Y - p[i].Y) + p[i].X)
            inside = !inside;
    }
    return inside;
}

}  // namespace

std::vector<uint8_t> DrawIcon(int size) {
    constexpr int c_samples = 8;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    if (size <= 0) return rgba;
    const std::vector<Shape>& shapes = Drawing();
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // Premultiplied sums over the samples; each sample takes the topmost shape's colour.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < c_samples; ++sy) {
                for (int sx = 0; sx < c_samples; ++sx) {
                    // Samples sit at the centres of an 8 by 8 grid within the pixel, from 1/16 to
                    // 15/16 of its width, and dividing by size maps them into the shapes' 0..1
                    // square.
                    const double x = (px + (sx + 0.5) / c_samples) / size;
                    const double y = (py + (sy + 0.5) / c_samples) / size;
                    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
                        if (!Inside(*shape, x, y)) continue;
                        r += (shape->Rgb >> 16) & 0xff;
                        g += (shape->Rgb >> 8) & 0xff;
                        b += shape->Rgb & 0xff;
                        a += 1;
                        break;
                    }
                }
            }
            uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
            // No sample hit a shape: the pixel keeps its zeros from the allocation, and the
            // divisions by a below are avoided.
            if (a == 0) continue;
            // Dividing by the covered samples, not by all 64, keeps the colour undimmed at the
            // edges. A rim pixel with 32 samples on the wall gets red 32 * 59 / 32 = 59 and alpha
            // lround(127.5) = 128.
            out[0] = static_cast<uint8_t>(std::lround(r / a));
            out[1] = static_cast<uint8_t>(std::lround(g / a));
            out[2] = static_cast<uint8_t>(std::lround(b / a));
            out[3] = static_cast<uint8_t>(std::lround(255.0 * a / (c_samples * c_samples)));
        }
    }
    return rgba;
}

std::string IconSvg() {
    // Must agree with the width, height and viewBox written as text below. The wall's circle
    // becomes centre 128.00 and radius 122.88.
    constexpr double c_view = 256.0;
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n";
    char buffer[128];
    for (const Shape& shape : Drawing()) {
        // Exactly room for '#', six hex digits and the terminator.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(shape.Rgb));
        if (shape.Circle) {
            std::snprintf(buffer, sizeof buffer,
                          "  <circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\"/>\n",
                          shape.Centre.X * c_view, shape.Centre.Y * c_view, shape.Radius * c_view, colour);
            svg += buffer;
            continue;
        }
        svg += "  <polygon fill=\"" + std::string(colour) + "\" points=\"";
        for (size_t i = 0; i < shape.Polygon.size(); ++i) {
            std::snprintf(buffer, sizeof buffer, "%s%.2f,%.2f", i ? " " : "", shape.Polygon[i].X * c_view,
                          shape.Polygon[i].Y * c_view);
            svg += buffer;
        }
        svg += "\"/>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace derby::app
