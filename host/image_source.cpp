/*
 * Holds the size check and the article choice that image readers share.
 */
#include "host/image_source.h"

#include "host/image_failure.h"

namespace imageio {

void CheckSides(std::uint32_t width, std::uint32_t height, const std::string& path) {
    if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
        Fail("'" + path + "' is larger than " + std::to_string(MAX_IMAGE_SIDE) +
             " pixels on a side");
    }
}

std::string WithArticle(const std::string& description) {
    // A leading 8, a lowercase vowel, 11 or 18 takes "an": "8-bit" gives "an 8-bit", "16-bit"
    // gives "a 16-bit".
    const bool vowelSound = description.find_first_of("8aeiou") == 0 ||
                            description.rfind("11", 0) == 0 || description.rfind("18", 0) == 0;
    return (vowelSound ? "an " : "a ") + description;
}

} // namespace imageio
