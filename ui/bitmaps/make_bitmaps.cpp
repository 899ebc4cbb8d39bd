// Build-time tool: draws the dialog bitmaps of FlareVane.flt and writes them
// as BMP files into the folder named by its one argument, for the resource
// compiler to pick up.

#include "ui/bitmaps/banner.h"
#include "ui/bitmaps/bmp_writer.h"
#include "ui/bitmaps/curve_button.h"
#include "ui/bitmaps/curve_types.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bitmaps OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    try {
        bitmaps::WriteBmpFile(folder + "banner.bmp", bitmaps::MakeBanner());
        const bitmaps::ImagePair button = bitmaps::MakeCurveButton();
        bitmaps::WriteBmpFile(folder + "curve_button.bmp", button.image);
        bitmaps::WriteBmpFile(folder + "curve_button_mask.bmp", button.mask);
        const bitmaps::ImagePair types = bitmaps::MakeCurveTypes();
        bitmaps::WriteBmpFile(folder + "curve_types.bmp", types.image);
        bitmaps::WriteBmpFile(folder + "curve_types_mask.bmp", types.mask);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_bitmaps: %s\n", error.what());
        return 1;
    }
    return 0;
}
