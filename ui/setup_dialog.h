#pragma once

#include "sdk/host_window.h"

class ImageFilter_Glow;

// The filter whose settings the open setup dialog edits; set at each
// WM_INITDIALOG and emptied when the dialog is destroyed.
extern ImageFilter_Glow* SetupDialogFilter;

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Enables the user-colour controls when "User" is chosen, disables them otherwise.
void UpdateColorControls(HWND dialog);

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
