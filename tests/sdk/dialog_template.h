#pragma once

// An in-memory dialog template (DLGTEMPLATE and its items), for dialogs whose
// controls are named by window class.

#include <windows.h>

#include <string>
#include <vector>

namespace controls_test {

class DialogTemplate {
  public:
    // The dialog: style, position and size in dialog units, caption; the font
    // is 8-point "MS Shell Dlg".
    DialogTemplate(DWORD style, short x, short y, short width, short height,
                   const std::string& caption);

    // One control of window class `className`.
    void Add(const std::string& className, const std::string& text, DWORD style, short x, short y,
             short width, short height, WORD id);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    void Word(WORD word) { words_.push_back(word); }
    void Dword(DWORD value);
    void Text(const std::string& text);
    void AlignToDword();

    std::vector<WORD> words_;
};

} // namespace controls_test
