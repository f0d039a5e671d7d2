#pragma once
// Sprite atlas: one XML property list (read with the engine's PlistReader) beside one page
// image. The generator writes it, the sprite-frame cache reads it.
//
//   <dict>
//     <key>frames</key>
//     <dict>
//       <key>bann.png</key>               frame name, exactly as the game asks for it
//       <dict>
//         <key>x</key><integer>2</integer>    rectangle in the page, pixels, origin at the
//         <key>y</key><integer>2</integer>    image's top-left corner (y grows downwards)
//         <key>w</key><integer>64</integer>   size of the rectangle as the frame is shown
//         <key>h</key><integer>32</integer>
//         <key>rotated</key><false/>          optional, default false; when true the pixels
//                                             are stored turned 90 degrees clockwise, so the
//                                             page area used is h wide and w high
//         <key>offsetX</key><integer>0</integer>  optional, default 0: offset of the stored
//         <key>offsetY</key><integer>0</integer>  rect's centre from the untrimmed image's
//                                             centre, pixels, y up
//         <key>sourceW</key><integer>64</integer> optional, default w / h: size of the
//         <key>sourceH</key><integer>32</integer> untrimmed image (the frame's content size)
//       </dict>
//       ...
//     </dict>
//     <key>metadata</key>
//     <dict>
//       <key>texture</key><string>LPlist.png</string>  page image, relative to the .plist
//       <key>width</key><integer>1024</integer>       page size in pixels (informative)
//       <key>height</key><integer>1024</integer>
//       <key>version</key><integer>1</integer>
//     </dict>
//   </dict>
//
// Frames whose names end in ".jpg" are ordinary frames too: the name is a key, not a file.

namespace qe::atlas {

inline constexpr const char* kFrames = "frames";
inline constexpr const char* kX = "x";
inline constexpr const char* kY = "y";
inline constexpr const char* kW = "w";
inline constexpr const char* kH = "h";
inline constexpr const char* kRotated = "rotated";
inline constexpr const char* kOffsetX = "offsetX";
inline constexpr const char* kOffsetY = "offsetY";
inline constexpr const char* kSourceW = "sourceW";
inline constexpr const char* kSourceH = "sourceH";

inline constexpr const char* kMetadata = "metadata";
inline constexpr const char* kTexture = "texture";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kVersion = "version";
inline constexpr int kFormatVersion = 1;

}  // namespace qe::atlas
