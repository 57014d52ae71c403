#pragma once

// One drawn page as it goes to printing: the pixels of the page, moved from
// the sheet into the page and never copied (a page is some 26 MB).

#include "calclib/ride/sheetaccess.h"
#include "grlib/rgbimage.h"

class VSheetImage : public VSheetPage {
public:
    explicit VSheetImage(VRGBImage&& image) : image_(std::move(image)) {}
    const VRGBImage& GetImage() const { return image_; }

private:
    VRGBImage image_;
};
