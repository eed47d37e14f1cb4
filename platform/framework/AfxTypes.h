// The value types, message numbers and style bits that code written for the framework uses,
// with the framework's names and numbers.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>
#include <utility>

using CString = std::string;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;
using LPCTSTR = const char*;

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each component is cut to eight
// bits, so 256 becomes 0 and does not spill into its neighbour.
constexpr COLORREF RGB(int r, int g, int b) { return DWORD(r & 0xFF) | DWORD(g & 0xFF) << 8 | DWORD(b & 0xFF) << 16; }
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int(c >> 8 & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int(c >> 16 & 0xFF); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return WPARAM((lo & 0xFFFF) | (hi & 0xFFFF) << 16); }
// The 32-bit result is sign-extended to pointer width, so a high half of 0x8000 or more gives a
// negative LPARAM. A negative coordinate keeps only its low 16 bits: x = -5, y = 10 packs as
// 0x000AFFFB, and the receiver must read each half back as a signed 16-bit number to get -5 again.
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) { return LPARAM(int32_t((lo & 0xFFFF) | (hi & 0xFFFF) << 16)); }
constexpr LRESULT MAKELONG(unsigned lo, unsigned hi) { return LRESULT(int32_t((lo & 0xFFFF) | (hi & 0xFFFF) << 16)); }
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
// Takes bits 16 to 31 only, so the sign extension MAKELPARAM may have added above them does no
// harm. The result is unsigned: a wheel delta of -120 comes out as 65416 until it is cast to a
// signed 16-bit type.
constexpr WORD HIWORD(uintptr_t v) { return WORD(v >> 16 & 0xFFFF); }

// printf-style formatting into a CString; numbers use '.' whatever the user's locale.
CString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces %1 (and %2) in the framework's prompt strings.
CString AfxFormatString1(const CString& format, const CString& arg1);
CString AfxFormatString2(const CString& format, const CString& arg1, const CString& arg2);

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int x_, int y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int cx_, int cy_) : cx(cx_), cy(cy_) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

// Right and bottom are exclusive, as everywhere in the window system.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // Negative while left and right are swapped; call NormalizeRect first where the corners may
    // come in either order.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    // A swapped rectangle counts as empty too, not only one of zero width or height.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Orders each axis on its own: (30, 5, 10, 20) becomes (10, 5, 30, 20), with top and bottom
    // untouched.
    constexpr void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// Window messages the layer delivers through CWnd::WindowProc.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_NOTIFY = 0x004E,
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSEHWHEEL = 0x020E,
    WM_NEXTDLGCTL = 0x0028,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

// Up-down control messages and notification.
enum : UINT {
    // The control messages are offsets from WM_USER, so this one is 0x0400 + 101 = 0x0465. Another
    // control may use the same numbers for something else; they have meaning only for the window
    // they are sent to.
    UDM_SETRANGE = WM_USER + 101,
    UDM_GETRANGE = WM_USER + 102,
    UDM_SETPOS = WM_USER + 103,
    UDM_GETPOS = WM_USER + 104,
    UDM_SETBUDDY = WM_USER + 105,
    UDM_GETBUDDY = WM_USER + 106,
};
// Notification codes count down from zero in unsigned arithmetic, which wraps by definition: this
// is 0xFFFFFD2F and UDN_DELTAPOS is 0xFFFFFD2E. Compare them as UINT, the type of NMHDR::code.
inline constexpr UINT UDN_FIRST = 0u - 721u;
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

class CWnd;

struct NMHDR {
    CWnd* hwndFrom = nullptr;
    UINT idFrom = 0;
    UINT code = 0;
};

struct NMUPDOWN {
    // Must stay the first member: a WM_NOTIFY handler is handed the header and casts its address
    // to the full structure once the code tells which one it is.
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// Scroll codes of WM_VSCROLL / WM_HSCROLL.
enum : UINT {
    // The vertical and horizontal names share their values, so a code alone does not tell the
    // direction; the message that carries it does.
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// A scroll bar's range, page and position; nMax counts the page in (the thumb moves over
// nMin .. nMax - nPage + 1). fMask says which fields are meant.
enum : UINT { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    // Starts out naming no field, so whoever fills the structure must also set the matching bits.
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    // Unsigned, unlike the fields around it: nMax - nPage is computed unsigned and wraps to a huge
    // number when the page is larger than nMax. Cast it to int before such arithmetic.
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;

// Button notification codes (high word of WM_COMMAND's wParam).
enum : UINT { BN_CLICKED = 0, EN_CHANGE = 0x0300 };

// Mouse message flags.
enum : UINT { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010 };

// Message box types and results.
enum : UINT {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_ICONHAND = 0x0010,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x0040,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    // The types are numbers, not separate bits: MB_YESNOCANCEL (3) contains the bits of
    // MB_OKCANCEL and MB_ABORTRETRYIGNORE. Mask first, then compare for equality.
    MB_TYPEMASK = 0x000F,
    // The same holds for icons: MB_ICONWARNING (0x30) contains the bits of MB_ICONERROR and
    // MB_ICONQUESTION.
    MB_ICONMASK = 0x00F0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Show commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5, SW_RESTORE = 9 };

// Window and control styles understood by the layer (the framework's bit values).
enum : DWORD {
    WS_OVERLAPPED = 0x00000000,
    // Shares its bit with WS_MAXIMIZEBOX, as WS_GROUP does with WS_MINIMIZEBOX. Which one is meant
    // depends on whether the style belongs to a control or to a frame.
    WS_TABSTOP = 0x00010000,
    WS_GROUP = 0x00020000,
    WS_BORDER = 0x00800000,
    // Two bits, one of them WS_BORDER. A test for a caption must check that both are set, or a
    // plain border passes as one.
    WS_CAPTION = 0x00C00000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_DISABLED = 0x08000000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
    WS_POPUP = 0x80000000,
    WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
    DS_MODALFRAME = 0x80,
    FWS_ADDTOTITLE = 0x00008000,

    // The low 16 bits belong to the kind of control, so the ES_, BS_, SS_ and UDS_ groups reuse
    // the same values: 0x0003 is BS_AUTOCHECKBOX on a button and SS_ICON on a static.
    ES_MULTILINE = 0x0004,
    ES_AUTOHSCROLL = 0x0080,
    ES_READONLY = 0x0800,
    ES_NUMBER = 0x2000,

    BS_PUSHBUTTON = 0x0000,
    BS_DEFPUSHBUTTON = 0x0001,
    BS_AUTOCHECKBOX = 0x0003,
    BS_GROUPBOX = 0x0007,
    BS_PUSHLIKE = 0x1000,

    SS_LEFT = 0x0000,
    SS_CENTER = 0x0001,
    SS_RIGHT = 0x0002,
    SS_ICON = 0x0003,
    SS_BITMAP = 0x000E,
    // Needs five bits: masking with 0x0F would turn it into SS_RIGHT.
    SS_ETCHEDFRAME = 0x0012,
    SS_SUNKEN = 0x1000,

    UDS_WRAP = 0x0001,
    UDS_SETBUDDYINT = 0x0002,
    UDS_ALIGNRIGHT = 0x0004,
    UDS_ALIGNLEFT = 0x0008,
    UDS_AUTOBUDDY = 0x0010,
    UDS_ARROWKEYS = 0x0020,
    UDS_HORZ = 0x0040,
    UDS_NOTHOUSANDS = 0x0080,
};
enum : DWORD {
    // Extended styles live in a word of their own and must not be mixed with the ordinary ones;
    // WS_EX_STATICEDGE has the value of WS_GROUP.
    WS_EX_DLGMODALFRAME = 0x0001,
    WS_EX_TOOLWINDOW = 0x0080,
    WS_EX_CLIENTEDGE = 0x0200,
    WS_EX_STATICEDGE = 0x20000,
};

// Control bar styles.
enum : DWORD {
    CBRS_ALIGN_LEFT = 0x1000,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000,
    CBRS_ALIGN_BOTTOM = 0x8000,
    // The union of the four sides, which also serves as the mask that picks the side out of a
    // bar's style.
    CBRS_ALIGN_ANY = 0xF000,
    CBRS_TOOLTIPS = 0x0010,
    CBRS_FLYBY = 0x0020,
    CBRS_SIZE_DYNAMIC = 0x0200,
    CBRS_TOP = CBRS_ALIGN_TOP,
    CBRS_BOTTOM = CBRS_ALIGN_BOTTOM,
};

// Device capabilities.
enum : int { HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Virtual keys for accelerator tables (letters and digits are their ASCII codes).
enum : UINT {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    // The function keys run on from VK_F1 without gaps, up to 0x7B for VK_F12, so nothing may be
    // inserted between them.
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
};
// Accelerator flags.
enum : BYTE { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

// Accessibility events and object ids (NotifyWinEvent).
enum : DWORD { EVENT_OBJECT_NAMECHANGE = 0x800C, EVENT_OBJECT_DESCRIPTIONCHANGE = 0x800D };
// Signed, since object ids can be negative.
enum : LONG { OBJID_CLIENT = -4, CHILDID_SELF = 0 };
