/*
 * Test doubles for the host: FakeCore installs itself as the core interface and owns FakeEffect
 * objects, which hand out a life buffer on query and record each id they are asked for. LifeImage
 * is a byte grid with row pointers into it.
 */
#include "fake_scene.h"

LifeImage::LifeImage(int width, int height)
    : width_(width), height_(height),
      bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 1, 0) {
    for (int y = 0; y < height; ++y) {
        // The row pointers stay valid because bytes_ is never resized after this.
        rows_.push_back(bytes_.data() + Index(0, y));
    }
}

std::size_t LifeImage::Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
}

unsigned char** LifeImage::GetLifeRows() {
    // Counted even when the rows are withheld.
    ++getLifeRowsCalls_;
    return withhold_ ? nullptr : rows_.data();
}

int LifeImage::GetLifeRowsSize(int& width, int& height) {
    width = width_;
    height = height_;
    return 1;
}

FakeEffect::FakeEffect(std::string className, ILifeBuffer* life, std::uint32_t flags)
    : className_(std::move(className)), life_(life), flags_(flags) {}

void FakeEffect::ClassNameInto(CStr& name) {
    name = className_.c_str();
}

EffectInterface* FakeEffect::QueryInterface(std::uint32_t id) {
    queries_.push_back(id);
    if (id == LIFE_BUFFER_INTERFACE_ID) {
        return life_;
    }
    // A life buffer of the tests' own kind may tell its size as well.
    auto* image = dynamic_cast<LifeImage*>(life_);
    // SizeInterface is null unless TellSize was called.
    if (id == LIFE_BUFFER_SIZE_INTERFACE_ID && image != nullptr) {
        return image->SizeInterface();
    }
    return nullptr;
}

FakeCore::FakeCore() {
    SetCoreInterface(this);
}

FakeCore::~FakeCore() {
    // Sets the interface to null rather than restoring any earlier one.
    SetCoreInterface(nullptr);
}

FakeEffect& FakeCore::AddEffect(std::string className, ILifeBuffer* life, std::uint32_t flags) {
    effects_.push_back(std::make_unique<FakeEffect>(std::move(className), life, flags));
    return *effects_.back();
}

SceneEffect* FakeCore::SceneEffectAt(int index) {
    // at throws std::out_of_range for a bad index, and a negative index wraps to a huge size.
    return effects_.at(static_cast<std::size_t>(index)).get();
}
