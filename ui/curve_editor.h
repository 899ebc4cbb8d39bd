#pragma once

#include "sdk/host_window.h"

// The curve editor's dialog procedure and its helpers.
INT_PTR CALLBACK CurveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads a spinner's float value through a short-lived interface; `missing`
// when the dialog has no such spinner.
float GetSpinnerFloat(HWND dialog, int spinnerId, float missing = 0.0f);

// Sets up a clip spinner: limits 0..1, scale 0.01, linked float edit, value.
void InitClipSpinner(HWND dialog, int spinnerId, int editId, float value);

// The graph control: window class "ZAZGraph".
inline constexpr char CURVE_GRAPH_CLASS[] = "ZAZGraph";
LRESULT CALLBACK CurveGraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DrawCurveGraph(HDC dc, HWND window, float low, float high);
