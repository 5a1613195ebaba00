// The picture the FormIcon setting names, for the main window's icon and the About box.
#pragma once

#include <QImage>

namespace FormIconPicture {

// The file named by FormIcon, as written or else in the program folder, read as a picture. A null
// image when the setting is empty, no such file exists, or the file is no picture this system reads:
// the caller then keeps its own picture.
QImage Read();

}  // namespace FormIconPicture
