// Message box button sets, icons and answers, numbered as the old toolkit did.
#pragma once

// A button set, an icon and a default button are added together into one style number.
namespace MsgBoxStyle {
enum : int {
    OkOnly = 0,
    OkCancel = 1,
    YesNoCancel = 3,
    YesNo = 4,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};
inline constexpr int ButtonMask = 7;
inline constexpr int IconMask = 112;
inline constexpr int DefaultMask = 768;
}  // namespace MsgBoxStyle

namespace MsgBoxAnswer {
enum : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// What closing a box of this style without a button answers.
constexpr int OfClosing(int style) {
    switch (style & MsgBoxStyle::ButtonMask) {
        case MsgBoxStyle::OkCancel:
        case MsgBoxStyle::YesNoCancel:
            return Cancel;
        case MsgBoxStyle::YesNo:
            return No;
        default:
            return Ok;
    }
}
}  // namespace MsgBoxAnswer
