#pragma once

// The program's own artwork, compiled into the program as Qt resources (assets/ holds the
// SVG sources and assets/render.sh renders the PNGs from them).

namespace platform {

// The About box's credit names what really made the pictures: SVG written by hand and
// rendered with librsvg.
inline constexpr const char* GraphicsCredit = "Graphics created with librsvg";

// The window and notification-area icon in each size it is drawn in.
inline constexpr const char* Icon16Resource = ":/icons/seekstrip-16.png";
inline constexpr const char* Icon32Resource = ":/icons/seekstrip-32.png";
inline constexpr const char* Icon48Resource = ":/icons/seekstrip-48.png";
inline constexpr const char* IconResources[] = {Icon16Resource, Icon32Resource, Icon48Resource};

// The About box's logo, 312 x 72 pixels.
inline constexpr const char* LogoResource = ":/images/seekstrip-logo.png";

} // namespace platform
