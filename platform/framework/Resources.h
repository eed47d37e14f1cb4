// Resources as data tables: the program declares its strings, menus, accelerators, tool bars,
// bitmaps, icons and dialog templates once, registers them, and the layer looks them up by id
// the way the framework loads resources.
#pragma once

#include "platform/framework/AfxTypes.h"

#include <QImage>

#include <span>

struct StringResource {
    UINT nID;
    const char* text;
};

// A menu is a flat list mirroring the resource script: Popup opens a submenu, EndPopup closes it.
// An Item with ID_FILE_MRU_FILE1 is the recent-file place holder, replaced by the list.
struct MenuEntry {
    enum Kind { Item, Separator, Popup, EndPopup };
    Kind kind;
    UINT nID = 0;
    const char* text = nullptr;
};
struct MenuResource {
    UINT nID;
    std::span<const MenuEntry> entries;
};

// key is a virtual key (VK_..., or the ASCII code of a letter or digit); flags are FCONTROL etc.
struct AccelEntry {
    BYTE flags;
    UINT key;
    UINT nCmd;
};
struct AccelResource {
    UINT nID;
    std::span<const AccelEntry> entries;
};

// A picture made in code (or loaded from an embedded file) on demand.
using ImageFactory = QImage (*)();

struct BitmapResource {
    UINT nID;
    ImageFactory make;
};

struct IconResource {
    UINT nID;
    ImageFactory make;
};

// Buttons in order, ID_SEPARATOR for a gap; the bitmap holds one cx by cy picture per
// non-separator button, left to right.
struct ToolBarResource {
    UINT nID;
    int cx;
    int cy;
    std::span<const UINT> buttons;
    ImageFactory bitmap;
};

// One control of a dialog template; positions in dialog units.
struct DialogItem {
    enum Kind {
        PushButton,  // BS_DEFPUSHBUTTON in style makes it the default button
        CheckBox,    // BS_PUSHLIKE draws it as a push button
        Edit,        // ES_READONLY, ES_MULTILINE, WS_BORDER
        Static,      // text label; SS_SUNKEN, SS_CENTER, SS_RIGHT
        GroupBox,
        UpDown,   // UDS_... styles; UDS_AUTOBUDDY takes the control before it as buddy
        Picture,  // bitmap resource imageID
        Icon,     // icon resource imageID
        EtchedFrame,
    };
    Kind kind;
    UINT nID;  // 0 or 0xFFFF for none
    const char* text;
    int x, y, cx, cy;
    DWORD style = WS_TABSTOP;
    DWORD exStyle = 0;
    UINT imageID = 0;
};

// A dialog template: size in dialog units, caption, font, and the controls in creation (tab) order.
// Style DS_MODALFRAME and exStyle WS_EX_TOOLWINDOW give a tool-window caption without close box
// when WS_SYSMENU is absent.
struct DialogResource {
    UINT nID;
    int cx, cy;
    const char* caption;
    const char* fontFace;  // "MS Sans Serif" stands for the system's sans font
    int pointSize;
    DWORD style;
    DWORD exStyle;
    std::span<const DialogItem> items;
};

struct ResourceTables {
    std::span<const StringResource> strings;
    std::span<const MenuResource> menus;
    std::span<const AccelResource> accelerators;
    std::span<const ToolBarResource> toolBars;
    std::span<const BitmapResource> bitmaps;
    std::span<const IconResource> icons;
    std::span<const DialogResource> dialogs;
};

// Makes the program's tables the ones the layer loads from; later registrations are searched
// first, so a test can add its own. The tables must outlive their use (static data).
void AfxRegisterResources(const ResourceTables& tables);
// Forgets every registration (tests).
void AfxResetResources();

// The string with this id: the program's, else the framework's own; empty when neither has it.
CString AfxLoadString(UINT nID);
// FALSE when no string has this id.
BOOL AfxLoadString(UINT nID, CString& out);
const MenuResource* AfxFindMenu(UINT nID);
const AccelResource* AfxFindAccelerators(UINT nID);
const ToolBarResource* AfxFindToolBar(UINT nID);
const DialogResource* AfxFindDialog(UINT nID);
// A null image when there is no such resource.
QImage AfxLoadBitmap(UINT nID);
QImage AfxLoadIcon(UINT nID);
