/*
 * Turns label text into a flat list of glyphs in one left-to-right pass, so layout and drawing
 * work on glyphs alone. A stack of colours, local to the call, carries the nesting: an opening tag
 * pushes, a closing tag pops, and each character takes the top entry as it is written. Helpers
 * check tag values strictly, and what they refuse falls through to the plain-character path.
 */
#include "engine/ui/rich_text.h"

#include <string>

#include "engine/base/log.h"
#include "engine/ui/ui_atlas.h"

namespace engine {
namespace {

void PushChar(std::vector<RichGlyph>& out, unsigned char c, const std::vector<Color>& colors) {
    RichGlyph g;
    g.Char = c;
    if (!colors.empty()) {
        g.HasColor = true;
        g.Tint = colors.back();
    }
    out.push_back(g);
}

bool ParseColorValue(std::string_view value, Color& color) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // Accepts only the '#' form, so a colour name such as red leaves the tag as text.
    if (value.empty() || value.front() != '#') return false;
    return Color::FromHex(std::string(value), color);
}

bool ParseIndex(std::string_view value, int& index) {
    // Four digits at most keep the value at 9999 or below, so the sum cannot overflow. The caller
    // ignores index on failure.
    if (value.empty() || value.size() > 4) return false;
    index = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        index = index * 10 + (c - '0');
    }
    return true;
}

}  // namespace

void ParseRichText(std::string_view text, bool rich, std::vector<RichGlyph>& out) {
    out.clear();
    std::vector<Color> colors;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // One '?' per UTF-8 sequence: lead bytes count, continuation bytes do not.
            if (c >= 0xC0) PushChar(out, '?', colors);
            continue;
        }
        if (c == '\t') {
            PushChar(out, ' ', colors);
            continue;
        }
        if (c == '\n') {
            PushChar(out, '\n', colors);
            continue;
        }
        if (c < 32 || c == 127) continue;  // other control characters draw nothing
        if (rich && c == '<') {
            const size_t close = text.find('>', i + 1);
            const size_t nextOpen = text.find('<', i + 1);
            // A '<' starts a tag only if its '>' comes before another '<'. In "a < b
            // <color=#FF0000>" the first '<' is therefore literal and the second opens the tag.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = false;
                if (tag.rfind("color=", 0) == 0) {
                    Color color;
                    if (ParseColorValue(tag.substr(6), color)) {
                        colors.push_back(color);
                        handled = true;
                    }
                } else if (tag == "/color") {
                    if (!colors.empty()) {
                        colors.pop_back();
                        handled = true;
                    }
                } else if (tag.rfind("sprite=", 0) == 0) {
                    int index = 0;
                    if (ParseIndex(tag.substr(7), index)) {
                        if (UiAtlas::Get().HasIcon(index)) {
                            RichGlyph g;
                            g.Sprite = index;
                            out.push_back(g);
                            handled = true;
                        } else {
                            Log::Warning("[Text] Unknown sprite index " + std::to_string(index) + " in \"" +
                                         std::string(text) + "\"");
                        }
                    }
                }
                if (handled) {
                    // The loop's own ++i then steps past the '>'.
                    i = close;
                    continue;
                }
            }
        }
        // An unhandled '<' lands here too; scanning goes on with the next character, so the rest
        // of the tag comes out as text.
        PushChar(out, c, colors);
    }
}

}  // namespace engine
