#pragma once

#include "sdk/sdk_api.h"

#include "bitmap.h"
#include "core_interface.h"
#include "host_window.h"
#include "max_heap.h"

#include <cstdint>

// What the host tells a filter about the frame it is about to process.
struct FilterInfo {
    int frameNumber = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

class FilterNode;

// Base of every image filter. The virtual operations stand in the order of the
// host's filter interface; a filter overrides what it provides and keeps the
// host's defaults for the rest.
class HOSTSDK_API ImageFilter : public MaxHeapOperators {
  public:
    ImageFilter();
    virtual ~ImageFilter();

    virtual const char* Description() = 0;
    virtual const char* AuthorName() = 0;
    virtual const char* CopyrightMessage() = 0;
    virtual unsigned int Version() = 0;
    virtual unsigned long Capability() = 0;
    virtual void ShowAbout(HWND parent);
    virtual int ShowControl(HWND parent);
    virtual void SetSource(Bitmap* map);
    virtual void SetForeground(Bitmap* map);
    virtual void SetMask(Bitmap* map);
    virtual void SetFilterInfo(const FilterInfo* info);
    virtual int Render(HWND window) = 0;
    virtual Interface* Max();
    virtual int Lerp(int a, int b, float fraction);
    virtual int Lerp(int a, int b, int fraction65535);
    virtual unsigned long EvaluateConfigure();
    virtual int LoadConfigure(void* block);
    virtual int SaveConfigure(void* block);
    virtual int CreatePreview(HWND parent, Bitmap** preview);
    virtual unsigned long ChannelsRequired();
    virtual HWND DlgHandle();
    virtual void MakeDlgInteractive(HWND dialog);
    virtual int IsInteractive();
    virtual FilterNode* CreateNode();
    virtual FilterNode* Node();
    virtual void FilterUpdate();

    ImageFilter(const ImageFilter&) = delete;
    ImageFilter& operator=(const ImageFilter&) = delete;

  protected:
    Bitmap* SourceBitmap() const { return source_; }

  private:
    Bitmap* source_ = nullptr;
    Bitmap* foreground_ = nullptr;
    Bitmap* mask_ = nullptr;
    FilterInfo info_{};
    HWND dialog_{};
    FilterNode* node_ = nullptr;
};
