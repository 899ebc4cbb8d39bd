/*
 * Paints the curve editor's graph control from the working curve table. CurveGraphWndProc handles
 * only WM_PAINT and hands the clips of the entry at EditCurveIndex to DrawCurveGraph, which gets
 * its points from ComputeCurveGraphRows and strokes them with GDI.
 */
#include "ui/curve_editor.h"
#include "ui/curve_graph_rows.h"
#include "ui/edit_curves.h"

#include "sdk/custom_controls.h"

#include <cstdlib>

LRESULT CALLBACK CurveGraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    DrawCurveGraph(dc, window, GetEditCurveLow(EditCurveIndex), GetEditCurveHigh(EditCurveIndex));
    EndPaint(window, &paint);
    return 0;
}

void DrawCurveGraph(HDC dc, HWND window, float low, float high) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = std::abs(client.right - client.left);
    const int height = std::abs(client.bottom - client.top);
    const CurveGraphRows rows =
        ComputeCurveGraphRows(width, height, GetEditCurveType(EditCurveIndex), low, high);

    HPEN dotted = CreatePen(PS_DOT, 0, GetSysColor(COLOR_BTNFACE));
    // The dotted pen is swapped out for the stock black pen before it is deleted, because a pen
    // still selected into the DC must not be deleted; the caller's pen comes back at the end.
    HGDIOBJ previous = SelectObject(dc, dotted);
    MoveToEx(dc, 0, rows.middleRow, nullptr);
    LineTo(dc, client.right, rows.middleRow);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dotted);

    MoveToEx(dc, rows.start.x, rows.start.y, nullptr);
    for (const GraphPoint& point : rows.points) {
        LineTo(dc, point.x, point.y);
    }
    WhiteRect3D(dc, Box2(client), 1);
    SelectObject(dc, previous);
}
