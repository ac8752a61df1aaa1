// make_resources: draws every picture and synthesizes every sound of Drevon Kaltis.
//
// All art comes from this file and a fixed seed, so a rebuild writes the same bytes
// and anything here can be tuned and made again. Only QImage/QPainter are used
// (no text), so no QGuiApplication and no display are needed.
//
// Usage: make_resources <output-dir>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// Deterministic randomness. std:: distributions differ between standard
// libraries, so everything random goes through this splitmix64 generator.

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    // Every call advances the state, so adding, dropping or reordering one draw changes whatever
    // is drawn later from the same generator. Code that needs a value tied to a place instead of a
    // turn uses hash2.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill the precision of a double exactly, so the result is a multiple of 2^-53
    // from 0 up to, but not including, 1.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Callers that cast the result to int rely on the open upper end: range(0, 4) cast to int
    // gives 0, 1, 2 or 3.
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double signedUnit() { return range(-1.0, 1.0); }

private:
    std::uint64_t state_;
};

// Keeps no state: the same x, y and seed give the same value in whatever order the pixels are
// visited. The rotation between mixing in x and y makes (1, 2) and (2, 1) hash differently, and
// the unsigned casts give negative coordinates a defined value too.
std::uint32_t hash2(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Divides by 2^32 - 1, the largest hash, so both 0 and 1 can occur.
double lattice(int x, int y, std::uint32_t seed) { return hash2(x, y, seed) / 4294967295.0; }

double smoothstep(double edge0, double edge1, double x)
{
    // The edges may be given in falling order, which reverses the step: smoothstep(1.25, 0.85, t)
    // is 0 from t = 1.25 upward, 0.5 at 1.05 and 1 from 0.85 downward. They must differ, or this
    // divides by zero.
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Smoothly interpolated lattice noise in 0..1.
double valueNoise(double x, double y, std::uint32_t seed)
{
    // Floor, not a plain cast, keeps the cells evenly spaced below zero: -0.3 falls in cell -1 at
    // offset 0.7, where a cast would put it in cell 0 at a negative offset.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    // Eased weights have zero slope at the cell borders, so neighbouring cells meet without a
    // visible crease.
    const double tx = smoothstep(0.0, 1.0, x - fx);
    const double ty = smoothstep(0.0, 1.0, y - fy);
    const double top = std::lerp(lattice(ix, iy, seed), lattice(ix + 1, iy, seed), tx);
    const double bottom = std::lerp(lattice(ix, iy + 1, seed), lattice(ix + 1, iy + 1, seed), tx);
    return std::lerp(top, bottom, ty);
}

// Fractal sum of noise octaves in 0..1; the base of all natural-looking texture here.
double fbm(double x, double y, int octaves, std::uint32_t seed)
{
    double sum = 0.0;
    double amplitude = 0.5;
    double norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // A seed of its own for each octave keeps the finer layers from being shrunken copies of
        // the first.
        sum += amplitude * valueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amplitude;
        amplitude *= 0.5;
        // The factor slightly off 2 and the shift keep the lattice points of successive octaves
        // from falling on top of each other, which would show as a grid.
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.7;
    }
    // Brings the sum back to 0..1 for any octave count: three octaves have weights 0.5 + 0.25 +
    // 0.125 = 0.875. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

// Channels run on the 0..255 scale but as doubles, so mixing and lighting lose nothing to rounding
// and may pass 255 on the way; channel() clamps them when the pixel is written.
struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {std::lerp(a.r, b.r, t), std::lerp(a.g, b.g, t), std::lerp(a.b, b.b, t)};
}

Rgb scaled(const Rgb& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

int channel(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }

QRgb opaque(const Rgb& c) { return qRgb(channel(c.r), channel(c.g), channel(c.b)); }

// Colour ramp through evenly listed stops, t in 0..1.
Rgb ramp(const std::vector<std::pair<double, Rgb>>& stops, double t)
{
    // The list must not be empty and its positions must rise. A t outside the listed range takes
    // the colour of the nearer end, which lets drawBoom pass heats above the last stop.
    if (t <= stops.front().first)
        return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            // In the fire ramp, t = 0.18 lies halfway between the stops at 0.10 and 0.26, so {176,
            // 40, 14} and {236, 100, 20} give {206, 70, 17}.
            const double k = (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
            return mix(stops[i - 1].second, stops[i].second, k);
        }
    }
    return stops.back().second;
}

// Goes through UTF-16, the form QString itself holds, so a folder name outside ASCII does not
// depend on the system's narrow encoding.
QString qtPath(const fs::path& p) { return QString::fromStdU16String(p.u16string()); }

// Fixed resolution so the files do not depend on the machine's screen settings.
void setFixedDpi(QImage& img)
{
    // 2835 dots per metre times 0.0254 is about 72 dots per inch.
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
}

bool savePng(QImage img, const fs::path& path)
{
    // Works on the by-value copy: QImage shares its data until written to, so the caller's image
    // keeps its own resolution setting.
    setFixedDpi(img);
    if (!img.save(qtPath(path), "PNG")) {
        std::cerr << "make_resources: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Palette reduction. The game's sprites use one transparent palette entry
// (entry 0) for the background around them; the other entries are chosen by
// median cut so gradients survive.

QImage toIndexed(const QImage& picture, int opaqueColours, int paletteSize = 0)
{
    // The non-premultiplied format gives true colours at partly transparent edges and matches the
    // QRgb layout the scan lines are read as.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();

    // One entry for each pixel that counts as opaque, at alpha 128 or more, repeats included, so
    // common colours pull the box averages toward them. Alpha is forced to full so that equal
    // colours compare equal.
    std::vector<QRgb> pixels;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) >= 128)
                pixels.push_back(line[x] | 0xFF000000u);
    }

    // A half-open range of pixels. Together the boxes cover the whole vector without overlap,
    // since each split replaces one box by its two parts.
    struct Box {
        std::size_t begin, end;
    };
    // Returns how far the most varied channel ranges within the box and reports that channel: 0
    // red, 1 green, 2 blue. On a tie the earlier channel wins. A result of 0 means the box holds a
    // single colour.
    auto spread = [&](const Box& b, int& widestChannel) {
        std::array<int, 3> lo{255, 255, 255};
        std::array<int, 3> hi{0, 0, 0};
        for (std::size_t i = b.begin; i < b.end; ++i) {
            const std::array<int, 3> c{qRed(pixels[i]), qGreen(pixels[i]), qBlue(pixels[i])};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        widestChannel = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[widestChannel] - lo[widestChannel])
                widestChannel = k;
        return hi[widestChannel] - lo[widestChannel];
    };

    std::vector<Box> boxes;
    if (!pixels.empty())
        boxes.push_back({0, pixels.size()});
    // Splits one box a round until there are enough, or until none can be split; a picture with
    // few colours therefore ends with fewer boxes than asked for.
    while (static_cast<int>(boxes.size()) < opaqueColours) {
        // Split the box whose colours differ most, weighted a little by how much
        // of the picture it covers, at the median of its widest channel.
        double bestScore = 0.0;
        std::size_t best = 0;
        int bestChannel = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int ch = 0;
            const int s = spread(boxes[i], ch);
            // The power 0.3 lets area count without ruling: a range of 20 over 1000 pixels scores
            // about 159 and beats a range of 100 on a single pixel, which scores 100.
            const double score = s * std::pow(static_cast<double>(boxes[i].end - boxes[i].begin), 0.3);
            if (s > 0 && score > bestScore) {
                bestScore = score;
                best = i;
                bestChannel = ch;
            }
        }
        // Every box is down to one colour, so there is nothing left to split.
        if (bestScore <= 0.0)
            break;
        const Box b = boxes[best];
        // Channel 0, 1 or 2 gives shift 16, 8 or 0, the place of red, green or blue in a QRgb.
        const int shift = 16 - 8 * bestChannel;
        // Sorts only this box's stretch, so the ranges of the other boxes stay valid. Ties on the
        // channel are broken by the whole value, which leaves just one possible order whichever
        // sort algorithm the library uses.
        std::sort(pixels.begin() + static_cast<std::ptrdiff_t>(b.begin),
                  pixels.begin() + static_cast<std::ptrdiff_t>(b.end), [shift](QRgb l, QRgb r) {
                      const QRgb kl = (l >> shift) & 0xFF;
                      const QRgb kr = (r >> shift) & 0xFF;
                      return kl != kr ? kl < kr : l < r;
                  });
        std::size_t mid = b.begin + (b.end - b.begin) / 2;
        // Keep equal colours in one box so no two entries come out the same.
        const QRgb midKey = (pixels[mid] >> shift) & 0xFF;
        std::size_t lower = mid;
        while (lower > b.begin && ((pixels[lower - 1] >> shift) & 0xFF) == midKey)
            --lower;
        std::size_t upper = mid;
        while (upper < b.end && ((pixels[upper] >> shift) & 0xFF) == midKey)
            ++upper;
        // The cut moves to the start of the run of equal keys around the median, or to its end
        // when the run starts the box. Keys 3 5 5 5 9 split as 3 | 5 5 5 9, and 5 5 5 9 as 5 5 5 |
        // 9. As the box has some range on this channel, both parts get pixels.
        mid = (lower > b.begin) ? lower : upper;
        if (mid >= b.end)
            break;
        boxes[best] = {b.begin, mid};
        boxes.push_back({mid, b.end});
    }

    // Entry 0 is the transparent one, so the box at position i becomes entry i + 1.
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    for (const Box& b : boxes) {
        double r = 0, g = 0, bl = 0;
        for (std::size_t i = b.begin; i < b.end; ++i) {
            r += qRed(pixels[i]);
            g += qGreen(pixels[i]);
            bl += qBlue(pixels[i]);
        }
        const double n = static_cast<double>(b.end - b.begin);
        table.push_back(qRgb(channel(r / n), channel(g / n), channel(bl / n)));
    }
    // Pads to the size a file format wants, as the icon does with 16. With the default of 0
    // nothing is added, and the search below stops at the last box, so padding is not used by a
    // pixel.
    while (table.size() < paletteSize)
        table.push_back(qRgb(0, 0, 0));

    QImage out(w, h, QImage::Format_Indexed8);
    out.setColorTable(table);
    // Remembers the answer for each colour, so the search through the table runs once per distinct
    // colour and not once per pixel.
    std::unordered_map<QRgb, int> nearest;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (qAlpha(in[x]) < 128) {
                line[x] = 0;
                continue;
            }
            const QRgb c = in[x] | 0xFF000000u;
            auto it = nearest.find(c);
            if (it == nearest.end()) {
                int bestIndex = 1;
                // Larger than the greatest possible distance, (3 + 4 + 2) * 255 * 255 = 585225, so
                // the first entry tried replaces it.
                int bestDist = 1 << 30;
                // Starts at 1 so that an opaque pixel cannot land on the transparent entry.
                for (int i = 1; i <= static_cast<int>(boxes.size()); ++i) {
                    const int dr = qRed(c) - qRed(table[i]);
                    const int dg = qGreen(c) - qGreen(table[i]);
                    const int db = qBlue(c) - qBlue(table[i]);
                    // Green weighs most for the eye.
                    const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (d < bestDist) {
                        bestDist = d;
                        bestIndex = i;
                    }
                }
                it = nearest.emplace(c, bestIndex).first;
            }
            // The index must fit a byte, so opaqueColours may be at most 255: with entry 0 that
            // makes the 256 entries an indexed image can hold.
            line[x] = static_cast<uchar>(it->second);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Background: a worn battlefield seen from above. Built as a height field plus
// an albedo (ground colour) field, then lit from the top left, so craters,
// ruts and stones all share one consistent light.

constexpr int kFieldW = 800;
constexpr int kFieldH = 600;

// Three layers of the same ground, stored row by row: height is relief, larger meaning higher;
// albedo is colour before lighting; rut is how strongly treads pressed each pixel. The stamping
// functions change these layers and shadeField turns height and albedo into pixels, so nothing
// here carries light yet except the stones' cast shadows, which go straight into albedo.
struct Field {
    std::vector<double> height = std::vector<double>(kFieldW * kFieldH, 0.0);
    std::vector<Rgb> albedo = std::vector<Rgb>(kFieldW * kFieldH, Rgb{0, 0, 0});
    std::vector<double> rut = std::vector<double>(kFieldW * kFieldH, 0.0);

    // Stamps may reach past the border, so they test this before calling at(), which does no
    // checking: x = -1 would give the last pixel of the row above.
    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kFieldW && y < kFieldH; }
    static std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * kFieldW + x; }
};

// The tank lanes (where the tanks slide) are beaten earth; the middle is grass.
constexpr double kRedLaneY = 40.0;
constexpr double kGreenLaneY = 456.0;

const Rgb kGrassDark{66, 80, 44};
const Rgb kGrassLight{94, 104, 58};
const Rgb kDirt{106, 88, 63};
const Rgb kDirtLight{128, 109, 80};
const Rgb kCompacted{88, 74, 56};
const Rgb kScorched{52, 42, 32};
const Rgb kLooseSoil{118, 97, 70};

void paintGround(Field& f)
{
    for (int y = 0; y < kFieldH; ++y) {
        // A soft band around each lane: 0.42 on its centre line, about 0.15 at 40 px away and next
        // to nothing halfway between the lanes.
        const double lane = 0.42 * std::exp(-std::pow((y - kRedLaneY) / 40.0, 2.0)) +
                            0.42 * std::exp(-std::pow((y - kGreenLaneY) / 40.0, 2.0));
        for (int x = 0; x < kFieldW; ++x) {
            const double large = fbm(x / 150.0, y / 150.0, 4, 11);
            // On a lane's centre line the added 0.42 makes bare dirt wherever the noise reaches
            // 0.22; far from the lanes the noise itself has to reach 0.64, so grass wins there.
            const double dirtiness = smoothstep(0.50, 0.64, large + lane);
            const Rgb grass = mix(kGrassDark, kGrassLight, fbm(x / 16.0, y / 16.0, 3, 23));
            const Rgb dirt = mix(kDirt, kDirtLight, fbm(x / 9.0, y / 9.0, 3, 37));
            // Per-pixel grain: grass is rougher than dirt.
            const double grain = lattice(x, y, 41) - 0.5;
            // The grain runs from -0.5 to 0.5, so grass varies by up to 8 percent in brightness
            // and dirt by up to 3.5 percent.
            const double k = 1.0 + grain * std::lerp(0.16, 0.07, dirtiness);
            const std::size_t i = Field::at(x, y);
            f.albedo[i] = scaled(mix(grass, dirt, dirtiness), k);
            // Assigns where the stamps add, so this pass has to come first or it would erase their
            // relief. The broad swell spans up to 7 units, the per-pixel roughness 0.6.
            f.height[i] = 7.0 * fbm(x / 70.0, y / 70.0, 3, 53) + 0.6 * lattice(x, y, 59);
        }
    }
}

struct Bezier {
    double x0, y0, x1, y1, x2, y2, x3, y3;

    // A cubic curve that starts at point 0, ends at point 3 and is pulled toward the two between.
    // Equal steps of t are not equal distances along it, which is why stampTracks measures the way
    // travelled itself.
    void at(double t, double& x, double& y) const
    {
        const double u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        x = a * x0 + b * x1 + c * x2 + d * x3;
        y = a * y0 + b * y1 + c * y2 + d * y3;
    }
};

// Presses a pair of tread marks along a curve: two bands with cross cleats.
void stampTracks(Field& f, const Bezier& path, double gauge, double band, double strength)
{
    // The path through the control points is at least as long as the curve, so three steps per
    // pixel of it keep the average step under a third of a pixel and leave no gaps. The added 2
    // keeps the step count above zero when the points coincide.
    const double roughLength = std::hypot(path.x1 - path.x0, path.y1 - path.y0) +
                               std::hypot(path.x2 - path.x1, path.y2 - path.y1) +
                               std::hypot(path.x3 - path.x2, path.y3 - path.y2);
    const int steps = static_cast<int>(roughLength * 3.0) + 2;
    double px = 0, py = 0;
    path.at(0.0, px, py);
    double s = 0.0;
    for (int i = 1; i <= steps; ++i) {
        double x = 0, y = 0;
        path.at(static_cast<double>(i) / steps, x, y);
        const double len = std::hypot(x - px, y - py);
        // Without movement there is no direction to take a normal from, and the division below
        // would fail.
        if (len <= 0.0)
            continue;
        s += len;
        // The direction of travel turned by a quarter: both bands are laid out along this normal,
        // so they follow the bends.
        const double nx = -(y - py) / len;
        const double ny = (x - px) / len;
        // Depends on distance travelled, not on t, so the cleats come evenly every 6 px even where
        // the curve runs faster.
        const double cleat = 0.5 + 0.5 * std::cos(2.0 * kPi * s / 6.0);
        for (const double side : {-0.5, 0.5}) {
            for (double u = -band / 2; u <= band / 2; u += 0.5) {
                const int ix = static_cast<int>(std::floor(x + nx * (side * gauge + u)));
                const int iy = static_cast<int>(std::floor(y + ny * (side * gauge + u)));
                if (!Field::inside(ix, iy))
                    continue;
                // Flat across the band with a quick fall at its borders: 1 in the middle, 0.94
                // halfway out and 0 at the edge.
                const double edge = 1.0 - std::pow(std::abs(2.0 * u / band), 4.0);
                const double v = strength * edge * (0.6 + 0.4 * cleat);
                double& r = f.rut[Field::at(ix, iy)];
                // Takes the maximum because neighbouring steps hit the same pixel many times;
                // adding would dig deeper the denser the steps. It also keeps crossing tracks no
                // deeper than the stronger one.
                r = std::max(r, v);
            }
        }
        px = x;
        py = y;
    }
}

// Turns the collected tread marks into relief and colour. It belongs after the last stampTracks
// and runs once, since a second call would press the same marks in again.
void applyRuts(Field& f)
{
    for (std::size_t i = 0; i < f.rut.size(); ++i) {
        const double r = f.rut[i];
        if (r <= 0.0)
            continue;
        f.height[i] -= 1.6 * r;
        // At full strength the ground goes 45 percent of the way to the compacted colour and gets
        // 8 percent darker; weaker marks do proportionally less.
        f.albedo[i] = scaled(mix(f.albedo[i], kCompacted, 0.45 * r), 1.0 - 0.08 * r);
    }
}

struct Crater {
    double x, y, r;
};

void stampCrater(Field& f, const Crater& c, std::uint32_t seed)
{
    const double reach = 2.2 * c.r;
    const int x0 = static_cast<int>(std::floor(c.x - reach));
    const int x1 = static_cast<int>(std::ceil(c.x + reach));
    const int y0 = static_cast<int>(std::floor(c.y - reach));
    const int y1 = static_cast<int>(std::ceil(c.y + reach));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!Field::inside(x, y))
                continue;
            const double dx = x + 0.5 - c.x;
            const double dy = y + 0.5 - c.y;
            const double d = std::hypot(dx, dy);
            // The noise is sampled around a circle, by the cosine and sine of the angle, and not
            // by the angle itself, so the outline closes without a jump where atan2 goes from pi
            // to -pi.
            const double angle = std::atan2(dy, dx);
            // A ragged outline: no shell hole is a perfect circle.
            const double wobble = fbm(std::cos(angle) * 1.8 + 9.0, std::sin(angle) * 1.8 + 9.0, 3, seed);
            // Distance in units of the local radius, with t = 1 on the rim. The noise puts that
            // rim between 0.85 and 1.17 times the nominal radius.
            const double t = d / (c.r * (0.85 + 0.32 * wobble));
            if (t > 2.2)
                continue;
            const std::size_t i = Field::at(x, y);
            // A bowl half as deep as the radius, rising to level ground at t = 1: for r = 24 the
            // centre lies 12 units down. The rim added next peaks at 0.22 * 24, about 5.3 units
            // up.
            const double bowl = t < 1.0 ? -0.5 * c.r * (1.0 - t * t) : 0.0;
            const double rim = 0.22 * c.r * std::exp(-std::pow((t - 1.0) / 0.25, 2.0));
            f.height[i] += bowl + rim;
            f.rut[i] *= smoothstep(0.7, 1.3, t);  // the blast wiped out older tracks
            // Bare, burnt earth inside, whatever grew there before.
            f.albedo[i] = mix(f.albedo[i], kDirt, 0.85 * smoothstep(1.25, 0.85, t));
            if (t < 1.0)
                f.albedo[i] = mix(f.albedo[i], kScorched, 0.7 * std::pow(1.0 - t, 0.5));
            // Thrown-out soil lies thickest just outside the rim, at t = 1.1; the clump noise
            // breaks the ring into patches, which are coloured and raised together.
            const double ejecta = std::exp(-std::pow((t - 1.1) / 0.5, 2.0));
            const double clumps = smoothstep(0.45, 0.7, fbm(x / 3.0, y / 3.0, 2, seed + 7));
            f.albedo[i] = mix(f.albedo[i], kLooseSoil, 0.6 * ejecta * clumps);
            f.height[i] += 0.8 * ejecta * clumps;
        }
    }
}

struct Stone {
    double x, y, rx, ry, angle;
    Rgb colour;
};

void stampStone(Field& f, const Stone& s)
{
    // The 3 px margin makes room for the cast shadow, which falls 1.6 px to the right and down of
    // the stone.
    const double reach = std::max(s.rx, s.ry) + 3.0;
    const double ca = std::cos(s.angle);
    const double sa = std::sin(s.angle);
    // Turns the point into the stone's own axes and gives 0 at its centre, 1 on the outline and
    // more outside. The shadow test asks the same about a point shifted up and left: if that one
    // is on the stone, this pixel lies in its shade.
    auto shape = [&](double px, double py) {
        const double u = (px - s.x) * ca + (py - s.y) * sa;
        const double v = -(px - s.x) * sa + (py - s.y) * ca;
        return (u / s.rx) * (u / s.rx) + (v / s.ry) * (v / s.ry);
    };
    for (int y = static_cast<int>(s.y - reach); y <= static_cast<int>(s.y + reach); ++y) {
        for (int x = static_cast<int>(s.x - reach); x <= static_cast<int>(s.x + reach); ++x) {
            if (!Field::inside(x, y))
                continue;
            const std::size_t i = Field::at(x, y);
            const double q = shape(x + 0.5, y + 0.5);
            if (q < 1.0) {
                const double r = std::min(s.rx, s.ry);
                // Adds a dome to the relief, so the light and dark sides of the stone come from
                // shadeField like those of the craters.
                f.height[i] += 1.4 * r * std::sqrt(1.0 - q);
                const double fleck = 0.9 + 0.2 * lattice(x, y, 71);
                // Near the outline the stone's colour fades into the ground, reaching full
                // strength at q = 0.6, so small stones get no hard edge.
                f.albedo[i] = mix(f.albedo[i], scaled(s.colour, fleck), smoothstep(1.0, 0.6, q));
            } else if (shape(x + 0.5 - 1.6, y + 0.5 - 1.6) < 1.0) {
                // Cast shadow toward the bottom right, away from the light.
                f.albedo[i] = scaled(f.albedo[i], 0.72);
            }
        }
    }
}

QImage shadeField(const Field& f)
{
    QImage img(kFieldW, kFieldH, QImage::Format_RGB32);
    // Light from the top left and a little above the horizon.
    const double lx = -0.55, ly = -0.62, lz = 0.56;
    const double norm = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int y = 0; y < kFieldH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kFieldW; ++x) {
            // At the picture's border the pixel itself stands in for the missing neighbour, which
            // keeps the index in range.
            const double hl = f.height[Field::at(std::max(x - 1, 0), y)];
            const double hr = f.height[Field::at(std::min(x + 1, kFieldW - 1), y)];
            const double hu = f.height[Field::at(x, std::max(y - 1, 0))];
            const double hd = f.height[Field::at(x, std::min(y + 1, kFieldH - 1))];
            // The slopes in x and y with a vertical part of 1 make the surface normal. As y grows
            // downward, the negative ly means light from the top.
            const double nx = -(hr - hl) / 2.0;
            const double ny = -(hd - hu) / 2.0;
            const double nlen = std::sqrt(nx * nx + ny * ny + 1.0);
            const double lit = (nx * lx + ny * ly + lz) / (nlen * norm);
            const double flat = lz / norm;
            // Compares with what level ground receives, so flat areas keep their albedo unchanged
            // and only slopes get brighter or darker. The limits keep steep crater walls from
            // turning black or burning out.
            const double shade = std::clamp(1.0 + 0.9 * (lit / flat - 1.0), 0.45, 1.45);
            line[x] = opaque(scaled(f.albedo[Field::at(x, y)], shade));
        }
    }
    return img;
}

// Tufts of grass as short strokes, only where the ground is still green.
void paintTufts(QImage& img, Rng& rng)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < 900; ++n) {
        const double x = rng.range(0, kFieldW);
        const double y = rng.range(0, kFieldH);
        // Read from the picture being painted, so a tuft takes its tone from the shaded ground at
        // its foot, including earlier tufts there.
        const QColor ground = img.pixelColor(static_cast<int>(x), static_cast<int>(y));
        // The grass colours have 10 to 14 more green than red while the dirt colours have less
        // green than red, so the margin of 8 tells them apart. Grass in deep shade can fall below
        // the margin and stays bare as well.
        if (ground.green() < ground.red() + 8)
            continue;  // earth, ruts and craters stay bare
        const int blades = 3 + static_cast<int>(rng.range(0, 4));
        const bool dark = rng.uniform() < 0.6;
        const QColor c = dark ? ground.darker(135) : ground.lighter(122);
        p.setPen(QPen(c, 1.0, Qt::SolidLine, Qt::RoundCap));
        for (int b = 0; b < blades; ++b) {
            // Minus a quarter turn points up on the screen because y grows downward; the blades
            // lean up to 0.9 radians to either side.
            const double a = -kPi / 2 + rng.range(-0.9, 0.9);
            const double len = rng.range(2.0, 4.5);
            const double bx = x + rng.range(-1.5, 1.5);
            p.drawLine(QPointF(bx, y), QPointF(bx + std::cos(a) * len, y + std::sin(a) * len));
        }
    }
}

// The order of the passes is the order of events on the ground: soil, tread marks, craters,
// stones. Each builds on the height and colour left by the one before, and only then is the field
// lit. The tufts go on the finished picture, since they are drawn strokes and not relief.
QImage makeBackground()
{
    Field f;
    paintGround(f);

    // Ruts along both tank lanes, and some old tracks crossing the field.
    const std::vector<std::pair<Bezier, double>> tracks = {
        {{-20, kRedLaneY + 2, 250, kRedLaneY - 5, 550, kRedLaneY + 6, 820, kRedLaneY - 1}, 1.0},
        {{-20, kRedLaneY + 7, 300, kRedLaneY + 9, 520, kRedLaneY - 2, 820, kRedLaneY + 4}, 0.55},
        {{-20, kGreenLaneY - 1, 230, kGreenLaneY + 5, 560, kGreenLaneY - 6, 820, kGreenLaneY + 2}, 1.0},
        {{-20, kGreenLaneY - 7, 280, kGreenLaneY - 9, 540, kGreenLaneY + 3, 820, kGreenLaneY - 3}, 0.55},
        {{-40, 150, 110, 190, 150, 330, 300, 390}, 0.75},
        {{420, -20, 380, 200, 640, 260, 700, 620}, 0.8},
        {{820, 120, 600, 140, 500, 420, 330, 620}, 0.6},
    };
    // The 36 px gauge equals the distance between the belts in drawTank, whose centres lie at x =
    // 6.5 and 42.5, so the marks fit the tanks.
    for (const auto& [path, strength] : tracks)
        stampTracks(f, path, 36.0, 9.0, strength);

    // Hand-placed craters where the player sees them, random ones elsewhere.
    std::vector<Crater> craters = {
        {66, 242, 24}, {196, 318, 17}, {116, 128, 12}, {36, 364, 9},
        {220, 190, 8},  {150, 396, 10}, {28, 112, 6},  {236, 470, 7},
    };
    // One generator serves craters, stones and tufts in turn, so a change to the craters also
    // moves the stones and the grass.
    Rng rng(0xD5E70);
    // The count includes the eight placed by hand, so 18 are added. A crater rejected for lying in
    // the corner does not count but has used up its three draws.
    while (craters.size() < 26) {
        // Values in braces are evaluated from left to right, so x, y and radius take their draws
        // in that order.
        const Crater c{rng.range(0, kFieldW), rng.range(0, kFieldH), rng.range(6, 28)};
        if (c.x < 280 && c.y < 540)
            continue;  // the visible corner is composed by hand
        craters.push_back(c);
    }
    // Done before the craters, so their bowls and burnt colours go over the tread marks.
    applyRuts(f);
    for (std::size_t i = 0; i < craters.size(); ++i)
        stampCrater(f, craters[i], 1000u + static_cast<std::uint32_t>(i));

    // Stones: scattered, and thrown out around craters.
    auto stoneAt = [&](double x, double y, double size) {
        // A grey between 96 and 148 with a little more red and a little less blue, which makes the
        // stones slightly warm.
        const double g = rng.range(96, 148);
        return Stone{x, y, size * rng.range(0.8, 1.3), size * rng.range(0.6, 1.0), rng.range(0, kPi),
                     Rgb{g + rng.range(0, 10), g, g - rng.range(0, 12)}};
    };
    std::vector<Stone> stones;
    for (int n = 0; n < 140; ++n)
        stones.push_back(stoneAt(rng.range(0, kFieldW), rng.range(0, kFieldH), rng.range(1.2, 3.2)));
    for (const Crater& c : craters) {
        // One stone for every 4 px of radius, cut to a whole number: a crater of 24 gets six, one
        // of 6 gets one. They land at 1.2 to 2 radii, outside the bowl.
        const int count = static_cast<int>(c.r / 4);
        for (int n = 0; n < count; ++n) {
            const double a = rng.range(0, 2 * kPi);
            const double d = c.r * rng.range(1.2, 2.0);
            stones.push_back(stoneAt(c.x + std::cos(a) * d, c.y + std::sin(a) * d, rng.range(1.0, 2.6)));
        }
    }
    // A few bigger rocks in the open, for the eye to rest on.
    for (const auto& [x, y, size] : std::vector<std::array<double, 3>>{
             {168, 226, 4.5}, {24, 292, 3.8}, {236, 404, 4.0}, {92, 72, 3.5}, {140, 28, 3.0}})
        stones.push_back(stoneAt(x, y, size));
    for (const Stone& s : stones)
        stampStone(f, s);

    QImage img = shadeField(f);
    paintTufts(img, rng);
    return img;
}

// ---------------------------------------------------------------------------
// Tanks, seen from above, lit from the left (so the red tank, which is the
// green one turned upside down, is lit the same way).

struct TankPaint {
    QColor light, base, dark, outline;
};

// Paints from the bottom layer up, with the barrel pointing to the top: belts, hull, deck details,
// turret, barrel, mantlet. Later layers hide the joints of earlier ones, so the order matters.
// Smoothing is on for slanted and round shapes only; the straight details are filled on whole
// pixels with it off.
QImage drawTank(const TankPaint& c)
{
    QImage img(49, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QColor trackDark(40, 40, 36);
    const QColor trackLight(92, 90, 80);
    const QColor trackEdge(14, 14, 12);

    // Tracks: dark belts with light cleats and a guide groove.
    for (const int x0 : {1, 37}) {
        p.fillRect(QRect(x0, 15, 11, 64), trackEdge);
        p.fillRect(QRect(x0 + 1, 16, 9, 62), trackDark);
        for (int y = 17; y < 77; y += 4)
            p.fillRect(QRect(x0 + 1, y, 9, 2), trackLight);
        p.fillRect(QRect(x0 + 5, 16, 1, 62), trackDark.darker(130));
    }

    p.setRenderHint(QPainter::Antialiasing);
    // Shades from left to right only, so turning the tank upside down leaves its light side on the
    // left.
    QLinearGradient side(10, 0, 39, 0);
    side.setColorAt(0.0, c.light);
    side.setColorAt(0.4, c.base);
    side.setColorAt(1.0, c.dark);

    // Hull with a bevelled front.
    const QPolygonF hull{{10.5, 22.5}, {14.5, 18.5}, {34.5, 18.5}, {38.5, 22.5}, {38.5, 76.5}, {10.5, 76.5}};
    // The corners lie at half pixels, so a 1 px pen centred on the outline fills whole pixels and
    // the straight sides stay sharp.
    p.setPen(QPen(c.outline, 1));
    p.setBrush(side);
    p.drawPolygon(hull);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Glacis plate line and headlights.
    p.fillRect(QRect(14, 23, 21, 1), c.dark);
    p.fillRect(QRect(13, 20, 2, 2), QColor(230, 225, 170));
    p.fillRect(QRect(34, 20, 2, 2), QColor(230, 225, 170));
    // Engine deck grille and exhausts.
    for (int y = 66; y <= 74; y += 2)
        p.fillRect(QRect(15, y, 19, 1), c.dark);
    p.fillRect(QRect(12, 72, 2, 4), QColor(30, 28, 26));
    p.fillRect(QRect(35, 72, 2, 4), QColor(30, 28, 26));

    // Turret: a rear bustle and a round cast body.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(side);
    p.drawRoundedRect(QRectF(17.5, 54.5, 14, 9), 2.5, 2.5);
    // The gradient's focal point sits 5 px left of the circle's centre, which moves the highlight
    // toward the light.
    QRadialGradient cast(QPointF(24.5, 47.5), 12.5, QPointF(19.5, 46.5));
    cast.setColorAt(0.0, c.light.lighter(115));
    cast.setColorAt(0.45, c.base);
    cast.setColorAt(1.0, c.dark);
    p.setBrush(cast);
    p.drawEllipse(QPointF(24.5, 47.5), 11.0, 12.0);
    // Hatch and periscope.
    p.setBrush(c.base.lighter(120));
    p.drawEllipse(QPointF(29.0, 51.0), 3.2, 3.2);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(18, 43, 3, 2), QColor(20, 24, 30));

    // Barrel: 3 px of shaded steel in a 1 px outline, muzzle brake on the tip.
    p.fillRect(QRect(22, 1, 5, 37), c.outline);
    p.fillRect(QRect(23, 2, 1, 35), c.light);
    p.fillRect(QRect(24, 2, 1, 35), c.base);
    p.fillRect(QRect(25, 2, 1, 35), c.dark);
    p.fillRect(QRect(21, 0, 7, 6), c.outline);
    p.fillRect(QRect(22, 1, 2, 4), c.light);
    p.fillRect(QRect(24, 1, 2, 4), c.base);
    p.fillRect(QRect(26, 1, 1, 4), c.dark);
    // Mantlet where the barrel enters the turret.
    p.fillRect(QRect(20, 33, 9, 5), c.outline);
    p.fillRect(QRect(21, 34, 3, 3), c.light);
    p.fillRect(QRect(24, 34, 4, 3), c.base);
    // Ends painting before the image is handed back, so no painter is still active on it.
    p.end();
    return img;
}

const TankPaint kGreenTank{QColor(118, 196, 92), QColor(56, 138, 46), QColor(24, 72, 22), QColor(10, 28, 8)};
const TankPaint kRedTank{QColor(236, 116, 100), QColor(170, 44, 38), QColor(86, 18, 16), QColor(36, 6, 4)};

// ---------------------------------------------------------------------------
// Explosion: fireball with a smoke plume, sparks and flying debris.

QImage drawBoom()
{
    constexpr int w = 146;
    constexpr int h = 197;
    const double cx = 73.0;
    const double cy = 118.0;
    Rng rng(0xB00B5);

    // Everything stays clear of the picture's border.
    auto border = [&](double px, double py) {
        const double margin = std::min({px, w - px, py, h - py});
        return 1.0 - smoothstep(0.0, 10.0, margin);
    };

    // Fire: a lobed ball, stretched upward, with turbulent tongues.
    auto heatAt = [&](double px, double py) {
        // Heat is 1 in the middle without turbulence and falls with distance; fire is wherever it
        // stays above 0. The value also picks the colour, lights the smoke nearby and tells
        // fireEdge where the ball ends.
        const double dx = px - cx;
        const double dy = py - cy;
        const double r = std::hypot(dx, dy);
        const double angle = std::atan2(dy, dx);
        const double lobes = fbm(std::cos(angle) * 1.7 + 5.0, std::sin(angle) * 1.7 + 5.0, 3, 211);
        // How nearly the direction points up: 1 straight up, 0 sideways or below. The centre
        // itself has no direction, hence the test for r.
        const double up = r > 0 ? std::max(0.0, -dy / r) : 0.0;
        // The lobes give 20 to 50 px, stretched by up to half as much again straight upward.
        const double radius = (20.0 + 30.0 * lobes) * (1.0 + 0.5 * up * up);
        const double turbulence = fbm(px / 9.0, py / 9.0, 4, 223) - 0.5;
        return 1.0 - r / radius + 0.55 * turbulence - 2.0 * border(px, py);
    };

    // Smoke: puffs hugging the fire, a column and a mushroom cap above it.
    struct Puff {
        double x, y, r;
    };
    // The smoke is built in four groups: 22 puffs around the upper side, 7 smaller ones below, 3
    // stacked as a column and 10 spread out as the cap. As y grows downward, angles between -pi
    // and 0 lie above the centre.
    std::vector<Puff> puffs;
    for (int i = 0; i < 22; ++i) {
        const double a = rng.range(-kPi * 1.1, kPi * 0.1);
        const double d = rng.range(28, 48);
        puffs.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d * 1.15, rng.range(12, 21)});
    }
    for (int i = 0; i < 7; ++i) {
        const double a = rng.range(0.1 * kPi, 0.9 * kPi);
        const double d = rng.range(36, 46);
        puffs.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d * 0.9, rng.range(8, 13)});
    }
    for (int i = 0; i < 3; ++i)
        puffs.push_back({cx + rng.range(-6, 6), cy - 50.0 - i * 10.0, 17.0});
    for (int i = 0; i < 10; ++i)
        puffs.push_back({cx + rng.range(-30, 30), cy - rng.range(74, 88), rng.range(13, 19)});

    auto smokeDensity = [&](double x, double y) {
        // The strongest puff decides, not the sum, so overlapping puffs keep their round outlines
        // and do not melt into one dense mass.
        double d = 0.0;
        for (const Puff& p : puffs)
            d = std::max(d, 1.0 - std::hypot(x - p.x, y - p.y) / p.r);
        if (d <= 0.0)
            return d;  // no stray wisps far from any puff
        return d + 0.55 * (fbm(x / 8.0, y / 8.0, 4, 301) - 0.5) - 2.0 * border(x, y);
    };

    const std::vector<std::pair<double, Rgb>> fire = {
        {0.00, {92, 22, 10}},   {0.10, {176, 40, 14}}, {0.26, {236, 100, 20}},
        {0.46, {255, 166, 36}}, {0.66, {255, 220, 96}}, {0.86, {255, 248, 214}},
    };

    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // Each pixel is fire, smoke or left transparent, tested in that order, so the fire
            // hides the smoke behind it. What is painted here is fully opaque.
            const double heat = heatAt(px, py);
            if (heat > 0.0) {
                line[x] = opaque(ramp(fire, heat));
                continue;
            }
            const double density = smokeDensity(px, py);
            if (density <= 0.12)
                continue;
            // Lit from the top left: brighter where the cloud faces the light.
            const double towardLight = density - smokeDensity(px - 3.0, py - 3.0);
            const double v = std::clamp(52.0 + 30.0 * density + 170.0 * towardLight, 28.0, 150.0);
            Rgb smoke{v * 1.03, v * 0.97, v * 0.92};
            // The glow fades with heat from full at the fire's edge to none at -0.35. At -0.175 it
            // is 0.5 squared, 0.25, which mixes in about 21 percent of the orange.
            if (heat > -0.35) {
                // The underside of the smoke glows from the fire.
                const double glow = std::pow(1.0 + heat / 0.35, 2.0);
                smoke = mix(smoke, Rgb{150, 58, 22}, 0.85 * glow);
            }
            line[x] = opaque(smoke);
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    auto fits = [&](double x, double y) { return x > 3 && y > 3 && x < w - 3 && y < h - 3; };
    // Distance from the centre to the fire's edge in one direction.
    auto fireEdge = [&](double a) {
        // Walks outward from 4 px in steps of one until the heat is gone. The limit of 90 ends the
        // walk in any case, so the result lies between 4 and 90.
        double r = 4.0;
        while (r < 90.0 && heatAt(cx + std::cos(a) * r, cy + std::sin(a) * r) > 0.0)
            r += 1.0;
        return r;
    };

    // Debris chunks flying out, each with a short smoke trail back toward the blast.
    for (int placed = 0, tries = 0; placed < 14 && tries < 200; ++tries) {
        // Only pieces that fit count as placed, and the cap on tries ends the loop even if too few
        // do; the sparks and embers below work the same way.
        const double a = rng.range(0, 2 * kPi);
        const double d = fireEdge(a) + rng.range(8, 30);
        const double x = cx + std::cos(a) * d;
        const double y = cy + std::sin(a) * d;
        if (!fits(x, y))
            continue;
        ++placed;
        const double trail = rng.range(6, 12);
        p.setPen(QPen(QColor(96, 90, 82), 1.6, Qt::SolidLine, Qt::RoundCap));
        // The trail goes down first so that the chunk covers its outer end.
        p.drawLine(QPointF(x, y), QPointF(x - std::cos(a) * trail, y - std::sin(a) * trail));
        QPolygonF chunk;
        const int corners = 4 + static_cast<int>(rng.range(0, 3));
        const double size = rng.range(2.4, 4.2);
        // Corners are taken in order around the centre, with angle and distance varied a little,
        // which gives a rough lump of 4 to 6 corners.
        for (int k = 0; k < corners; ++k) {
            const double ca = 2 * kPi * k / corners + rng.range(-0.4, 0.4);
            const double cr = size * rng.range(0.6, 1.2);
            chunk << QPointF(x + std::cos(ca) * cr, y + std::sin(ca) * cr);
        }
        p.setPen(QPen(QColor(74, 64, 54), 1.0));
        p.setBrush(QColor(30, 26, 22));
        p.drawPolygon(chunk);
    }

    // Sparks: bright streaks leaving the fire's edge, hot white at the head.
    for (int placed = 0, tries = 0; placed < 40 && tries < 300; ++tries) {
        const double a = rng.range(0, 2 * kPi);
        // Starts 2 to 6 px inside the fire, so the streak seems to come out of it and leaves no
        // gap at the edge.
        const double r0 = fireEdge(a) - rng.range(2, 6);
        const double len = rng.range(6, 18);
        const double x0 = cx + std::cos(a) * r0;
        const double y0 = cy + std::sin(a) * r0;
        const double x1 = cx + std::cos(a) * (r0 + len);
        const double y1 = cy + std::sin(a) * (r0 + len);
        // Testing the outer end is enough, since the rest of the streak lies between it and the
        // middle of the picture.
        if (!fits(x1, y1))
            continue;
        ++placed;
        QLinearGradient streak(x0, y0, x1, y1);
        streak.setColorAt(0.0, QColor(232, 92, 22));
        streak.setColorAt(1.0, QColor(255, 244, 170));
        p.setPen(QPen(QBrush(streak), rng.range(1.0, 1.7), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
    p.setPen(Qt::NoPen);
    for (int placed = 0, tries = 0; placed < 30 && tries < 200; ++tries) {
        const double a = rng.range(0, 2 * kPi);
        const double d = fireEdge(a) + rng.range(6, 28);
        const double x = cx + std::cos(a) * d;
        const double y = cy + std::sin(a) * d;
        if (!fits(x, y))
            continue;
        ++placed;
        p.setBrush(rng.uniform() < 0.5 ? QColor(255, 214, 90) : QColor(250, 140, 40));
        const double s = rng.range(0.8, 1.4);
        p.drawEllipse(QPointF(x, y), s, s);
    }
    p.end();
    return img;
}

// ---------------------------------------------------------------------------
// Icon: the green tank firing, drawn pixel by pixel for 32 x 32.

QImage drawIcon()
{
    // Draws at the final size, not shrunk from drawTank, so outlines and cleats stay whole pixels
    // wide. Smoothing is on for the turret alone.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QColor outline(8, 20, 6);
    const QColor light(128, 212, 96);
    const QColor base(52, 150, 42);
    const QColor dark(22, 78, 20);
    const QColor trackDark(44, 44, 40);
    const QColor trackLight(120, 118, 104);

    for (const int x0 : {3, 22}) {
        p.fillRect(QRect(x0, 11, 7, 21), outline);
        p.fillRect(QRect(x0 + 1, 12, 5, 19), trackDark);
        for (int y = 13; y < 30; y += 3)
            p.fillRect(QRect(x0 + 1, y, 5, 1), trackLight);
    }
    p.fillRect(QRect(8, 13, 16, 18), outline);
    p.fillRect(QRect(9, 14, 4, 16), light);
    p.fillRect(QRect(13, 14, 6, 16), base);
    p.fillRect(QRect(19, 14, 4, 16), dark);

    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient cast(QPointF(16.0, 22.0), 7.0, QPointF(13.0, 21.0));
    cast.setColorAt(0.0, light.lighter(112));
    cast.setColorAt(0.5, base);
    cast.setColorAt(1.0, dark);
    p.setPen(QPen(outline, 1));
    p.setBrush(cast);
    p.drawEllipse(QPointF(16.0, 22.0), 6.0, 6.0);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Barrel and muzzle brake.
    p.fillRect(QRect(14, 5, 4, 12), outline);
    p.fillRect(QRect(15, 6, 1, 11), light);
    p.fillRect(QRect(16, 6, 1, 11), dark);
    p.fillRect(QRect(13, 4, 6, 3), outline);
    p.fillRect(QRect(14, 5, 4, 1), base);

    // Muzzle flash, so the icon says "fire".
    const QColor flashHot(255, 246, 170);
    const QColor flashOrange(250, 132, 30);
    p.fillRect(QRect(14, 3, 4, 1), flashOrange);
    p.fillRect(QRect(12, 2, 8, 1), flashOrange);
    p.fillRect(QRect(14, 1, 4, 2), flashHot);
    p.fillRect(QRect(15, 0, 2, 1), flashHot);
    p.fillRect(QRect(11, 1, 1, 1), flashOrange);
    p.fillRect(QRect(20, 1, 1, 1), flashOrange);
    p.end();
    // 15 colours and the transparent entry make 16, padded if there are fewer, so that an index
    // fits the four bits writeIco gives each pixel.
    return toIndexed(img, 15, 16);
}

// ---------------------------------------------------------------------------
// Little-endian writers for the hand-made ICO and WAVE files.

void putU8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v & 0xFFu)); }

void putU16(std::vector<std::uint8_t>& out, unsigned v)
{
    // Low byte first: 0x1234 is written as 34 12. putU8 masks off the higher bits, so they need no
    // clearing here.
    putU8(out, v);
    putU8(out, v >> 8);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    putU16(out, v & 0xFFFFu);
    putU16(out, v >> 16);
}

// Takes an array of exactly five characters, four letters and the closing zero, so a tag of the
// wrong length does not compile. The zero is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        putU8(out, static_cast<unsigned char>(tag[i]));
}

bool writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream failed and the write without effect, so
    // this one test reports that case too.
    if (!file) {
        std::cerr << "make_resources: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

// One 32 x 32 image at 4 bits per pixel, the classic form every Windows accepts.
// Palette entry 0 is the transparent colour: black in the XOR bitmap, set in the AND mask.
bool writeIco(const QImage& icon, const fs::path& path)
{
    constexpr int size = 32;
    constexpr int xorRow = size / 2;  // two pixels a byte, already a multiple of 4
    constexpr int andRow = 4;         // 32 bits, already a multiple of 4
    // Header 40, palette 64, colour bitmap 512 and mask 128 make 744 bytes. The image must be 32 x
    // 32, indexed, and use no index above 15, or the rows and nibbles below would not match these
    // sizes.
    constexpr std::uint32_t imageBytes = 40 + 16 * 4 + xorRow * size + andRow * size;

    std::vector<std::uint8_t> out;
    putU16(out, 0);   // reserved
    putU16(out, 1);   // type: icon
    putU16(out, 1);   // one image
    putU8(out, size); // width
    putU8(out, size); // height
    putU8(out, 16);   // colours
    putU8(out, 0);    // reserved
    putU16(out, 1);   // planes
    putU16(out, 4);   // bits per pixel
    putU32(out, imageBytes);
    putU32(out, 6 + 16);  // offset of the image, right after this one entry

    putU32(out, 40);
    putU32(out, size);
    // The header states twice the real height, 64, because the colour bitmap and the mask count as
    // one stacked picture.
    putU32(out, size * 2);  // XOR bitmap and AND mask stacked
    putU16(out, 1);
    putU16(out, 4);
    putU32(out, 0);  // BI_RGB
    putU32(out, xorRow * size + andRow * size);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 16);
    putU32(out, 0);

    const QList<QRgb> table = icon.colorTable();
    for (int i = 0; i < 16; ++i) {
        // The transparent entry has alpha 0 and so becomes black here. Bytes go out as blue,
        // green, red and a zero.
        const QRgb c = (i < table.size() && qAlpha(table[i]) == 255) ? table[i] : qRgb(0, 0, 0);
        putU8(out, qBlue(c));
        putU8(out, qGreen(c));
        putU8(out, qRed(c));
        putU8(out, 0);
    }
    // The size test comes first, so an index beyond the table counts as transparent without
    // reading past its end.
    auto transparent = [&](int index) { return index >= table.size() || qAlpha(table[index]) < 128; };
    // Rows are stored from the bottom up, in the colour bitmap and in the mask alike.
    for (int y = size - 1; y >= 0; --y) {
        const uchar* line = icon.constScanLine(y);
        for (int x = 0; x < size; x += 2) {
            const unsigned hi = transparent(line[x]) ? 0u : line[x];
            const unsigned lo = transparent(line[x + 1]) ? 0u : line[x + 1];
            // The left pixel takes the high half of the byte: indexes 3 and 10 become 0x3A.
            // Transparent pixels are written as 0, black, because the colour is XORed onto the
            // background that the mask keeps.
            putU8(out, (hi << 4) | lo);
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        const uchar* line = icon.constScanLine(y);
        // The leftmost pixel is the highest bit, and the bytes are written from the highest down;
        // putU32 would put the low byte first and reverse the groups of eight pixels.
        std::uint32_t bits = 0;
        for (int x = 0; x < size; ++x)
            if (transparent(line[x]))
                bits |= 0x80000000u >> x;
        for (int k = 3; k >= 0; --k)
            putU8(out, bits >> (8 * k));
    }
    return writeBytes(path, out);
}

// ---------------------------------------------------------------------------
// Sounds: 22050 Hz mono, synthesized from noise, filters and swept sines.

constexpr double kRate = 22050.0;

// A second-order filter that remembers its last two inputs and outputs. That memory belongs to one
// signal, so each filtered stream needs an instance of its own, fed one sample at a time in order.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    enum class Kind { LowPass, BandPass, HighPass };

    Biquad(Kind kind, double freq, double q)
    {
        // The frequency becomes an angle per sample at kRate; it should lie between 0 and half of
        // kRate, and q must be above zero because it divides. A smaller q widens the band or
        // softens the corner.
        const double w0 = 2.0 * kPi * freq / kRate;
        const double cw = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        switch (kind) {
        case Kind::LowPass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Kind::BandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
        case Kind::HighPass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        }
        // Divides by a0 here once, so the sample loop needs no division.
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 = -2.0 * cw / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value moves first; the other way round, x2 would get the new input and one
        // step of memory would be lost.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

using Biq = Biquad::Kind;

// A sine whose pitch falls from `from` to `to`: the body of every bang.
struct Thump {
    double from, to, sweep, phase = 0.0;

    double operator()(double t)
    {
        const double f = to + (from - to) * std::exp(-t / sweep);
        // Adds up the phase sample by sample, so the pitch can slide without a jump in the wave.
        // It therefore has to be called exactly once per sample; t only sets the pitch. With 170
        // to 52 Hz and a sweep of 0.03 s, the pitch at 0.03 s is about 95 Hz.
        phase += 2.0 * kPi * f / kRate;
        return std::sin(phase);
    }
};

// Times are in seconds and cutoffs in hertz. finish() scales the result to a set peak, so the
// gains matter only in relation to each other. The voices below are filled in by position: moving
// a field here shifts their numbers onto the wrong fields.
struct ShotVoice {
    double length;
    double thumpFrom, thumpTo, thumpSweep, thumpDecay, thumpGain;
    double crackCutoff, crackDecay, crackGain;
    double bodyCutoff, bodyDecay, bodyGain;
    double ringGain;
    double echoDelay, echoGain;
    std::uint64_t seed;
};

std::vector<double> cannonShot(const ShotVoice& v)
{
    Rng rng(v.seed);
    Biquad crackFilter(Biq::LowPass, v.crackCutoff, 0.7);
    Biquad bodyFilter1(Biq::LowPass, v.bodyCutoff, 0.7);
    // Run in series with bodyFilter1, which doubles the steepness of the cut and leaves a duller
    // sound than one filter would.
    Biquad bodyFilter2(Biq::LowPass, v.bodyCutoff, 0.7);
    Thump thump{v.thumpFrom, v.thumpTo, v.thumpSweep};
    const int n = static_cast<int>(v.length * kRate);
    std::vector<double> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        // Crack and body use the same noise sample; the different cutoffs and decays make two
        // layers of it.
        const double noise = rng.signedUnit();
        // Rises over the first 1.5 ms, about 33 samples, so the crack and the ring do not begin
        // with a click.
        const double attack = std::min(1.0, t / 0.0015);
        double x = v.thumpGain * thump(t) * std::exp(-t / v.thumpDecay);
        x += v.crackGain * attack * crackFilter(noise) * std::exp(-t / v.crackDecay);
        x += v.bodyGain * bodyFilter2(bodyFilter1(noise)) * std::exp(-t / v.bodyDecay);
        // A hint of ringing steel.
        const double ring =
            std::sin(2 * kPi * 1250 * t) + 0.7 * std::sin(2 * kPi * 1710 * t) + 0.5 * std::sin(2 * kPi * 2390 * t);
        x += v.ringGain * attack * ring * std::exp(-t / 0.05);
        s[static_cast<std::size_t>(i)] = x;
    }
    const int delay = static_cast<int>(v.echoDelay * kRate);
    // Runs from the end backward, so each sample adds an earlier one that has not got its echo
    // yet. Running forward would echo the echoes and repeat them through the rest of the sound.
    for (int i = n - 1; i >= delay; --i)
        s[static_cast<std::size_t>(i)] += v.echoGain * s[static_cast<std::size_t>(i - delay)];
    return s;
}

// Like ShotVoice, filled in by position, with seconds, hertz and relative gains. crackleRate is
// the number of bursts a second at the start, and secondAt the moment a second blast sets in.
struct BlastVoice {
    double length;
    double blastCutoff, blastDecay, blastGain;
    double thumpFrom, thumpTo, thumpDecay, thumpGain;
    double rumbleCutoff, rumbleAttack, rumbleDecay, rumbleGain, rollRate;
    double crackleRate, crackleDecay, crackleGain;
    double secondAt, secondGain;
    std::uint64_t seed;
};

std::vector<double> explosion(const BlastVoice& v)
{
    Rng rng(v.seed);
    Biquad blastFilter(Biq::LowPass, v.blastCutoff, 0.7);
    Biquad rumble1(Biq::LowPass, v.rumbleCutoff, 0.8);
    Biquad rumble2(Biq::LowPass, v.rumbleCutoff, 0.8);
    Biquad crackleFilter(Biq::BandPass, 2600.0, 1.2);
    Thump thump{v.thumpFrom, v.thumpTo, 0.06};
    Thump second{v.thumpFrom * 0.8, v.thumpTo, 0.05};
    double crackleLevel = 0.0;
    // The factor per sample that lets a crackle burst fall to about 37 percent in 4 ms, roughly 88
    // samples.
    const double crackleFade = std::exp(-1.0 / (kRate * 0.004));
    const int n = static_cast<int>(v.length * kRate);
    std::vector<double> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double noise = rng.signedUnit();
        const double attack = std::min(1.0, t / 0.002);
        const double blastNoise = blastFilter(noise);
        double x = v.blastGain * attack * blastNoise * std::exp(-t / v.blastDecay);
        x += v.thumpGain * thump(t) * std::exp(-t / v.thumpDecay);

        // Swells between 0.5 and 1.0; the slow inner sine keeps shifting the phase so that the
        // swelling is not quite regular.
        const double roll = 0.75 + 0.25 * std::sin(2 * kPi * v.rollRate * t + 0.8 * std::sin(2 * kPi * 0.7 * t));
        // Grows from zero at the rumble's attack time and then dies away more slowly, so the
        // rumble follows the blast and does not start with it.
        const double rumbleEnv = (1.0 - std::exp(-t / v.rumbleAttack)) * std::exp(-t / v.rumbleDecay);
        x += v.rumbleGain * roll * rumbleEnv * rumble2(rumble1(noise));

        // Crackle: random short bursts of bright noise, thinning out over time.
        const double chance = v.crackleRate * std::exp(-t / v.crackleDecay) / kRate;
        if (rng.uniform() < chance)
            crackleLevel = std::max(crackleLevel, rng.range(0.3, 1.0));
        // The level is applied to the noise before the filter, so a burst that starts suddenly is
        // smoothed by it.
        x += v.crackleGain * crackleFilter(noise * crackleLevel);
        crackleLevel *= crackleFade;

        // The second blast reuses the filtered noise but has its own thump, whose phase starts
        // from zero here. kBoom puts it at 10 s, beyond its 1.40 s, so it has only one blast;
        // kBoom1 has another at 0.17 s with 0.6 of the strength.
        if (t >= v.secondAt) {
            const double t2 = t - v.secondAt;
            x += v.secondGain * (v.blastGain * blastNoise * std::min(1.0, t2 / 0.002) * std::exp(-t2 / v.blastDecay) +
                                 v.thumpGain * second(t2) * std::exp(-t2 / v.thumpDecay));
        }
        s[static_cast<std::size_t>(i)] = x;
    }
    return s;
}

std::vector<double> ding()
{
    const int n = static_cast<int>(0.2 * kRate);
    std::vector<double> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        // A note of 880 Hz with weaker partials at twice and three times its pitch, which makes it
        // ring like a small bell.
        const double tone =
            std::sin(2 * kPi * 880 * t) + 0.3 * std::sin(2 * kPi * 1760 * t) + 0.1 * std::sin(2 * kPi * 2640 * t);
        s[static_cast<std::size_t>(i)] = std::min(1.0, t / 0.004) * std::exp(-t / 0.06) * tone;
    }
    return s;
}

// Readies a synthesized sound for the game: no DC, silent first and last
// sample, a safe peak, and 250 ms of trailing silence because Qt 6.4's
// QSoundEffect cuts off the end of short sounds.
std::vector<std::int16_t> finish(std::vector<double> s, double peak, double fadeOut)
{
    // One-pole high-pass at 20 Hz, then the remaining mean.
    const double rc = 1.0 / (2.0 * kPi * 20.0);
    // About 0.994. A value this close to 1 lets fast changes through almost whole while a constant
    // input fades to zero.
    const double a = rc / (rc + 1.0 / kRate);
    double prevIn = 0.0, prevOut = 0.0;
    for (double& x : s) {
        const double y = a * (prevOut + x - prevIn);
        prevIn = x;
        prevOut = y;
        x = y;
    }
    double mean = 0.0;
    for (const double x : s)
        mean += x;
    // The sound must hold at least one sample, or this divides by zero.
    mean /= static_cast<double>(s.size());
    for (double& x : s)
        x -= mean;

    // 2 ms come to 44 samples. Both fades follow a squared sine that is 0 at i = 0, so the very
    // first and last samples become exactly zero. The sound must be at least as long as either
    // fade, or the indexes leave the vector.
    const std::size_t fadeIn = static_cast<std::size_t>(0.002 * kRate);
    const std::size_t fadeOutLen = static_cast<std::size_t>(fadeOut * kRate);
    for (std::size_t i = 0; i < fadeIn; ++i)
        s[i] *= std::pow(std::sin(0.5 * kPi * i / fadeIn), 2.0);
    for (std::size_t i = 0; i < fadeOutLen; ++i)
        s[s.size() - 1 - i] *= std::pow(std::sin(0.5 * kPi * i / fadeOutLen), 2.0);

    // The fades shift the mean a little; take it out again along a window that
    // is zero at both ends, so the silent edges stay silent.
    double rest = 0.0;
    double windowSum = 0.0;
    std::vector<double> window(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        window[i] = std::pow(std::sin(kPi * static_cast<double>(i) / static_cast<double>(s.size() - 1)), 2.0);
        windowSum += window[i];
        rest += s[i];
    }
    // The subtracted amounts add up to rest, since the window's values add up to windowSum; the
    // mean ends at zero, apart from rounding.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] -= rest / windowSum * window[i];

    double top = 0.0;
    for (const double x : s)
        top = std::max(top, std::abs(x));
    // Comes after the last change to the shape, so the loudest sample lands on the wanted peak:
    // 0.85 gives 27852 of 32767. Plain silence gets a gain of 0 and avoids the division.
    const double gain = top > 0.0 ? peak / top : 0.0;

    std::vector<std::int16_t> out;
    // 5513 is the trailing silence added below: 0.25 * 22050 = 5512.5, rounded up.
    out.reserve(s.size() + 5513);
    for (const double x : s)
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(x * gain * 32767.0), -32767L, 32767L)));
    out.insert(out.end(), static_cast<std::size_t>(std::ceil(0.25 * kRate)), 0);
    return out;
}

bool writeWave(const fs::path& path, const std::vector<std::int16_t>& samples)
{
    // Two bytes a sample, so the count is even and the data chunk needs no padding byte.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // The size of what follows this field: 4 for the WAVE tag, 24 for the format chunk and 8 for
    // the head of the data chunk, plus the samples.
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, 1);  // mono
    putU32(out, static_cast<std::uint32_t>(kRate));
    // Bytes per second, 44100: one channel of two bytes at each of 22050 samples. The next two
    // fields are the bytes per sample frame and the bits per sample, and all of them must agree.
    putU32(out, static_cast<std::uint32_t>(kRate) * 2);
    putU16(out, 2);
    putU16(out, 16);
    putTag(out, "data");
    putU32(out, dataBytes);
    // The cast keeps the two's complement bits, so -1 is written as FF FF.
    for (const std::int16_t v : samples)
        putU16(out, static_cast<std::uint16_t>(v));
    return writeBytes(path, out);
}

// Two cannon voices, so the two tanks do not sound alike.
const ShotVoice kFire{0.24, 170, 52, 0.03, 0.07, 0.9, 3600, 0.024, 1.6, 620, 0.08, 2.6, 0.00, 0.06, 0.18, 0xF17E};
// Shorter and higher than kFire, with a thump from 230 to 72 Hz, and with the steel ring that
// kFire leaves at zero.
const ShotVoice kFire1{0.20, 230, 72, 0.02, 0.05, 0.8, 2400, 0.018, 2.0, 900, 0.06, 2.0, 0.10, 0.045, 0.25, 0xF17E1};

const BlastVoice kBoom{1.40, 2600, 0.07, 1.6, 120, 38, 0.28, 1.0, 190, 0.02, 0.42, 9.0, 2.3,
                       320,  0.35, 1.2,  10.0, 0.0, 0xB0};
const BlastVoice kBoom1{1.15, 3200, 0.05, 1.5, 150, 44, 0.2, 0.9, 150, 0.015, 0.32, 10.0, 3.1,
                        520,  0.25, 1.5,  0.17, 0.6, 0xB01};

}  // namespace

// Returns 2 for a wrong call, 1 if the folder or a file could not be written and 0 when everything
// is in place. The pictures and sounds do not depend on each other; only the icon is used twice.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_resources <output-dir>\n";
        return 2;
    }
    const fs::path dir(argv[1]);
    std::error_code ec;
    // This form reports failure through ec and does not throw; a folder that exists already is no
    // error.
    fs::create_directories(dir, ec);
    if (ec) {
        std::cerr << "make_resources: cannot create " << dir.string() << ": " << ec.message() << '\n';
        return 1;
    }

    // Made once, so the PNG and the ICO share the same pixels and palette.
    const QImage icon = drawIcon();
    bool ok = savePng(makeBackground(), dir / "background.png");
    // The call stands before && ok so that it runs even after a failure: the remaining files are
    // still written and each problem is reported. 255 colours plus the transparent entry fill the
    // 256 of the table.
    ok = savePng(toIndexed(drawTank(kGreenTank), 255), dir / "tank_green.png") && ok;
    // Mirrors top to bottom only, so the barrel points down while the light still comes from the
    // left.
    ok = savePng(toIndexed(drawTank(kRedTank).mirrored(false, true), 255), dir / "tank_red.png") && ok;
    ok = savePng(toIndexed(drawBoom(), 255), dir / "boom.png") && ok;
    ok = savePng(icon, dir / "icon.png") && ok;
    ok = writeIco(icon, dir / "icon.ico") && ok;
    ok = writeWave(dir / "fire.wav", finish(cannonShot(kFire), 0.85, 0.03)) && ok;
    ok = writeWave(dir / "fire1.wav", finish(cannonShot(kFire1), 0.85, 0.03)) && ok;
    ok = writeWave(dir / "boom.wav", finish(explosion(kBoom), 0.9, 0.2)) && ok;
    ok = writeWave(dir / "boom1.wav", finish(explosion(kBoom1), 0.9, 0.2)) && ok;
    ok = writeWave(dir / "default.wav", finish(ding(), 0.5, 0.02)) && ok;
    return ok ? 0 : 1;
}
