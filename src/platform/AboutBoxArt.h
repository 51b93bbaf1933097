#pragma once

// What the About box shows of the program's artwork: the logo and the credit for it.

namespace platform {

// The credit names what really made the pictures: SVG written by hand and rendered with
// librsvg.
inline constexpr const char* GraphicsCredit = "Graphics created with librsvg";

// The logo, 312 x 72 pixels, a Qt resource read only when the box opens.
inline constexpr const char* LogoResource = ":/images/seekstrip-logo.png";

} // namespace platform
