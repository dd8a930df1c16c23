// The one palette every image draws from.
#pragma once

#include "tools/assetgen/canvas.h"

namespace assetgen::palette {

// Colours are written as red, green and blue bytes: kOrange, 0xF57C1F, is 245, 124, 31. Being
// inline constexpr, a constant is one object however many sources include the header.
inline constexpr Rgba kInk = hex(0x13203A);  // outlines and dark text
inline constexpr Rgba kNavy = hex(0x1D2E52);
inline constexpr Rgba kNavyLight = hex(0x2F4778);
// The overlays lay this over the whole screen through withAlpha, at 0.62 to 0.7, and headings use
// it at 0.55 as their shadow, so a change shows in both.
inline constexpr Rgba kMidnight = hex(0x0C1426);
inline constexpr Rgba kOrange = hex(0xF57C1F);
inline constexpr Rgba kOrangeLight = hex(0xFFA64D);
inline constexpr Rgba kOrangeDark = hex(0xB9500B);
inline constexpr Rgba kGold = hex(0xFFC83D);
inline constexpr Rgba kGoldLight = hex(0xFFE48A);
inline constexpr Rgba kTeal = hex(0x1FB5A8);
inline constexpr Rgba kTealLight = hex(0x5EDDCF);
// Bottom of the player's shirt gradient, with kTeal at the top; a change to one needs a look at
// the other.
inline constexpr Rgba kTealDark = hex(0x0F7A71);
inline constexpr Rgba kRed = hex(0xE8453C);
inline constexpr Rgba kRedDark = hex(0xA82520);
inline constexpr Rgba kCream = hex(0xFFF6E8);
inline constexpr Rgba kWhite = hex(0xFFFFFF);
inline constexpr Rgba kGrey = hex(0x8A94A6);
inline constexpr Rgba kGreyLight = hex(0xC9D0DC);
inline constexpr Rgba kGreyDark = hex(0x4A5468);
inline constexpr Rgba kGreen = hex(0x3DDC84);
inline constexpr Rgba kGreenDark = hex(0x17944F);
inline constexpr Rgba kWood = hex(0xE3AC6C);
inline constexpr Rgba kWoodDark = hex(0xB87A3E);
inline constexpr Rgba kSkin = hex(0xC98A5E);
inline constexpr Rgba kSkinShadow = hex(0x9E6642);
inline constexpr Rgba kHair = hex(0x2A1A12);
inline constexpr Rgba kBronze = hex(0xD08A4E);
inline constexpr Rgba kBronzeDark = hex(0x86501F);
inline constexpr Rgba kSilver = hex(0xDDE3EA);
inline constexpr Rgba kSilverDark = hex(0x85909F);
inline constexpr Rgba kGoldMedal = hex(0xF7C948);
inline constexpr Rgba kGoldMedalDark = hex(0xB07F12);

}  // namespace assetgen::palette
