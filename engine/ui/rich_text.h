#pragma once
// Rich text of labels: <color=#RRGGBB> (or #RRGGBBAA) ... </color>, nestable, and inline icons
// <sprite=N> from the UI atlas. A tag that is malformed, unknown or unmatched is shown as the plain text
// it is, so a typo stays visible instead of swallowing the label.
#include <string_view>
#include <vector>

#include "engine/base/color.h"

namespace engine {

struct RichGlyph {
    unsigned char Char = 0;  // printable ASCII, '\n', or '?' for a character the font lacks
    int Sprite = -1;         // >= 0: an inline icon instead of a character
    bool HasColor = false;   // coloured by a tag (else the label's colour)
    Color Tint;
    bool IsSpace() const { return Sprite < 0 && Char == ' '; }
};

// Turns `text` (UTF-8) into glyphs, replacing `out`. With `rich` false every character is literal.
void ParseRichText(std::string_view text, bool rich, std::vector<RichGlyph>& out);

}  // namespace engine
