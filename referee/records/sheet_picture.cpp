/*
 * Builds an SVG picture as one string, turning metres on the sheet into pixels. px and py do the
 * conversion, line and fmt write elements, and escaped makes texts fit for XML. endPicture adds
 * the elements from back to front, since SVG paints later ones over earlier ones: the background,
 * the rings, the lines, the stones with their numbers, then the caption and the names.
 */
#include "referee/records/sheet_picture.h"

#include <cstdio>

namespace Pebblon::Referee {
namespace {

// A plan view of the sheet in the server's coordinates, from behind the back
// line to just past the hog line, 100 pixels a metre: +x to the right, the hog
// line at the top, the house below it.
constexpr double PIXELS_PER_METRE = 100.0;
constexpr double TOP_Y = 12.0;    // m, just past the hog line
constexpr double BOTTOM_Y = 1.5;  // m, behind the back line
constexpr double CAPTION_PX = 40.0;
constexpr const char* SIDE_COLOURS[2] = {"#d7263d", "#f6c90e"};

double px(double x) { return x * PIXELS_PER_METRE; }
// SVG's y grows downwards, so y is flipped and set below the caption strip: 12.0 m gives 40 px and
// 1.5 m gives 40 + 10.5 * 100 = 1090 px. Sizes such as a radius must go through px, which adds no
// offset.
double py(double y) { return CAPTION_PX + (TOP_Y - y) * PIXELS_PER_METRE; }

// The length of the well-formed UTF-8 character XML allows at `at`, or 0.
size_t xmlCharLength(const std::string& text, size_t at) {
    // Reading past the end gives 0, which is no continuation byte, so a character cut off by the
    // end of the text is refused.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || lead > 0xf4) return 0;
    // The mask keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for 2, 3 or 4 bytes. The
    // bytes c3 a9 give 3, then 3 << 6 | 0x29 = 0xe9.
    unsigned code = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    // The smallest code that needs each length, indexed by length: c0 af would give 0x2f, below
    // 0x80, and is refused as overlong.
    const unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool allowed = code >= shortest[length] && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) &&
                         code != 0xfffe && code != 0xffff;
    return allowed ? length : 0;
}

// Names are the user's bytes: markup is escaped, and what XML cannot hold
// (control bytes, broken UTF-8) becomes U+FFFD, so the picture stays well-formed.
std::string escaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t length = xmlCharLength(text, i);
        if (length == 0) out += "\xef\xbf\xbd";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out.append(text, i, length);
        // A bad byte moves on by one only, so a good character right after it is kept.
        i += length == 0 ? 1 : length;
    }
    return out;
}

// Formats may use only floating-point conversions, as the arguments are doubles; surplus ones are
// ignored. Output past 255 characters is cut, so names are added outside it.
std::string fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

std::string line(double x1, double y1, double x2, double y2, const char* colour) {
    return fmt("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" ", px(x1), py(y1), px(x2), py(y2)) + "stroke=\"" +
           colour + "\" stroke-width=\"2\"/>\n";
}

}  // namespace

std::string endPicture(const EndRecord& end, const std::array<std::string, 2>& names, int gameNumber) {
    const double width = px(SHEET_WIDTH);
    const double height = py(BOTTOM_Y);
    std::string svg = fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" ", width, height) +
                      fmt("viewBox=\"0 0 %.0f %.0f\">\n", width, height);
    svg += fmt("<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"#ffffff\"/>\n", width, height);
    svg += fmt("<rect x=\"0\" y=\"%.1f\" width=\"%.0f\" height=\"%.1f\" fill=\"#eef6fb\"/>\n", CAPTION_PX, width,
               height - CAPTION_PX);
    const struct {
        double radius;
        const char* colour;
    } rings[] = {{HOUSE_RADIUS, "#1e5aa8"}, {1.22, "#ffffff"}, {0.61, "#c0392b"}, {0.15, "#ffffff"}};
    for (const auto& ring : rings)
        svg += fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" ", px(TEE_X), py(TEE_Y), px(ring.radius)) + "fill=\"" +
               ring.colour + "\" stroke=\"#555\" stroke-width=\"1\"/>\n";
    svg += line(0, TEE_Y, SHEET_WIDTH, TEE_Y, "#333");
    svg += line(0, BACK_LINE_Y, SHEET_WIDTH, BACK_LINE_Y, "#333");
    svg += line(0, HOG_LINE_Y, SHEET_WIDTH, HOG_LINE_Y, "#b03030");
    svg += line(TEE_X, BOTTOM_Y, TEE_X, TOP_Y, "#333");
    for (int k = 0; k < STONES_PER_END; ++k) {
        const SlotStone& s = end.stones[k];
        if (!s.inPlay || s.at.y > TOP_Y) continue;
        // Sides alternate by slot: with firstSide 1, slots 0 and 2 belong to side 1 and slot 1 to
        // side 0.
        const int side = k % 2 == 0 ? end.firstSide : 1 - end.firstSide;
        svg += fmt("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" ", px(s.at.x), py(s.at.y), px(STONE_RADIUS_M)) +
               "fill=\"" + SIDE_COLOURS[side] + "\" stroke=\"#222\" stroke-width=\"2\"/>\n";
        svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"14\" ", px(s.at.x),
                   py(s.at.y) + 5) +
               "text-anchor=\"middle\" fill=\"#000\">" + std::to_string(k + 1) + "</text>\n";
    }
    char caption[512];
    // Game and end are counted from 0 and shown from 1; the score has its sign written out, so 3
    // reads +3.
    std::snprintf(caption, sizeof caption, "Game %d, end %d: score %+d", gameNumber + 1, end.end + 1, end.score);
    svg += "<text x=\"8\" y=\"16\" font-family=\"sans-serif\" font-size=\"14\">" + escaped(caption) + "</text>\n";
    svg += "<text x=\"8\" y=\"34\" font-family=\"sans-serif\" font-size=\"13\">";
    // The bullet's entity is added outside escaped, which would escape its ampersand and show it
    // as plain text.
    svg += "<tspan fill=\"#d7263d\">&#9679;</tspan> " + escaped(names[0]) + "  ";
    svg += "<tspan fill=\"#c9a000\">&#9679;</tspan> " + escaped(names[1]) + "</text>\n";
    return svg + "</svg>\n";
}

}  // namespace Pebblon::Referee
