/*
 * Registers the label's fields and guards its alignment, so the row and column derived from it
 * stay within 0..2.
 */
#include "platform/ui/text.hpp"

#include "platform/engine/registry.hpp"
#include "platform/ui/ui_property.hpp"

namespace lockhaul {

TextAnchor Text::anchor() const {
    const int value = static_cast<int>(alignment);
    // A stored 9 would otherwise give row 9 / 3 = 3, past the bottom.
    return value >= 0 && value <= 8 ? alignment : TextAnchor::UpperLeft;
}

LOCKHAUL_COMPONENT(Text,
                   ui_detail::Property<std::string, Text>("text", &Text::text, &Text::SetText),
                   field("color", &Text::color), field("fontSize", &Text::fontSize),
                   field("alignment", &Text::alignment), field("bold", &Text::bold),
                   field("raycastTarget", &Text::raycastTarget),
                   operation("SetText", &Text::SetText));

}  // namespace lockhaul
