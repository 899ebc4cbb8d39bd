#pragma once

#include "sdk/core_interface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Particle-life rows of a frame, owned by the test. It tells their size only
// when asked to (TellSize).
class LifeImage : public ILifeBuffer, public ILifeBufferSize {
  public:
    LifeImage(int width, int height);
    virtual ~LifeImage() = default;

    void Set(int x, int y, std::uint8_t life) { bytes_[Index(x, y)] = life; }
    // Makes GetLifeRows hand out null.
    void WithholdRows() { withhold_ = true; }
    // Makes the effect answer the size interface with this buffer.
    void TellSize() { tellsSize_ = true; }

    unsigned char** GetLifeRows() override;
    int GetLifeRowsSize(int& width, int& height) override;

    ILifeBufferSize* SizeInterface() { return tellsSize_ ? this : nullptr; }

    int GetLifeRowsCalls() const { return getLifeRowsCalls_; }

  private:
    std::size_t Index(int x, int y) const;

    int width_;
    int height_;
    std::vector<unsigned char> bytes_;
    std::vector<unsigned char*> rows_;
    bool withhold_ = false;
    bool tellsSize_ = false;
    int getLifeRowsCalls_ = 0;
};

// A scene effect with a class name and flags; it answers the life-buffer
// interface with `life`, or refuses it when `life` is null.
class FakeEffect : public SceneEffect {
  public:
    FakeEffect(std::string className, ILifeBuffer* life, std::uint32_t flags = 0);
    virtual ~FakeEffect() = default;

    std::uint32_t FlagWord() override { return flags_; }
    void ClassNameInto(CStr& name) override;
    EffectInterface* QueryInterface(std::uint32_t id) override;

    const std::vector<std::uint32_t>& Queries() const { return queries_; }

  private:
    std::string className_;
    ILifeBuffer* life_;
    std::uint32_t flags_;
    std::vector<std::uint32_t> queries_;
};

// The host core interface with a list of scene effects; installs itself for
// the lifetime of the object.
class FakeCore : public Interface {
  public:
    FakeCore();
    virtual ~FakeCore();
    FakeCore(const FakeCore&) = delete;
    FakeCore& operator=(const FakeCore&) = delete;

    FakeEffect& AddEffect(std::string className, ILifeBuffer* life, std::uint32_t flags = 0);

    int SceneEffectCount() override { return static_cast<int>(effects_.size()); }
    SceneEffect* SceneEffectAt(int index) override;

  private:
    std::vector<std::unique_ptr<FakeEffect>> effects_;
};
