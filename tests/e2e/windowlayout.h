#ifndef WINDOWLAYOUT_H
#define WINDOWLAYOUT_H

#include <QPoint>
#include <QRect>

// Where a person finds the controls of the main window when it is 1024 x 768
// at the screen's top-left corner (no window manager). The group boxes'
// places and sizes are the window's fixed layout; the offsets of a group's
// contents and the sizes that text decides (button heights, tab bar, table
// header and rows) are those of Qt Quick Controls' Base style under xcb with
// the fonts that scripts/install-deps brings, checked against screenshots.
namespace WindowLayout {

// A group box's contents begin this far from its top-left corner.
const QPoint groupContent(8, 28);
const int buttonHeight = 25;
const int tabBarHeight = 24;

inline QPoint inGroup(int gx, int gy, int x, int y)
{
    return QPoint(gx, gy) + groupContent + QPoint(x, y);
}

// "Connect Type " at 8, 52: tabs, then the adapter combo box (225 wide) or
// the port combo box (205 wide) with the port button 8 to its right.
inline QPoint networkTab() { return inGroup(8, 52, 36, 12); }
inline QPoint rs232Tab() { return inGroup(8, 52, 103, 12); }
inline QPoint adapterCombo() { return inGroup(8, 52, 112, tabBarHeight + 12); }
// An open combo box lists its entries from just below the box.
inline QPoint adapterEntry(int k) { return adapterCombo() + QPoint(0, 23 + 22 * k); }
inline QPoint portCombo() { return inGroup(8, 52, 102, tabBarHeight + 12); }
inline QPoint portButton() { return inGroup(8, 52, 205 + 8 + 38, tabBarHeight + 12); }

// "Add Device" at 8, 133: "Search" 8 from the left, 1 from the top; the
// device table 32 below, 295 x 70, a 1-pixel frame, its header, then its
// rows; the check column 18 wide, then name 75, IP 107, State 76, which ends
// where the vertical scroll bar begins.
const int tableHeaderHeight = 20;
const int tableRowHeight = 20;
inline QPoint searchButton() { return inGroup(8, 133, 8 + 38, 1 + buttonHeight / 2); }
inline QPoint tableOrigin() { return inGroup(8, 133, 0, 32); }
inline QPoint tableHeaderCheck() { return tableOrigin() + QPoint(7, 7); }
inline QPoint rowCheck(int row)
{
    return tableOrigin() + QPoint(6, tableHeaderHeight + tableRowHeight * row + tableRowHeight / 2);
}
const int tableFrame = 1;
const int nameColumnLeft = 18;
const int nameColumnWidth = 75;
const int ipColumnWidth = 107;
const int stateColumnLeft = nameColumnLeft + nameColumnWidth + ipColumnWidth;
const int stateColumnWidth = 76;
// The row's State cell: its status text and lamp, left of the scroll bar.
inline QRect rowState(int row)
{
    return QRect(tableOrigin() + QPoint(tableFrame + stateColumnLeft,
                                        tableFrame + tableHeaderHeight + tableRowHeight * row),
                 QSize(stateColumnWidth, tableRowHeight));
}
// The row's name and address cells.
inline QRect rowNameCell(int row)
{
    return rowState(row).translated(nameColumnLeft - stateColumnLeft, 0).adjusted(0, 0, nameColumnWidth - stateColumnWidth, 0);
}
inline QRect rowIpCell(int row)
{
    return rowNameCell(row).translated(nameColumnWidth, 0).adjusted(0, 0, ipColumnWidth - nameColumnWidth, 0);
}
inline QPoint rowName(int row) { return rowNameCell(row).center(); }

// "Common Mode" at 8, 265: preset buttons 42 x 42 from 4 across, five a row,
// 12 apart across and 6 down.
inline QPoint presetButton(int key)
{
    return inGroup(8, 265, 4 + (key % 5) * 54 + 21, (key / 5) * 48 + 21);
}

// "Scene Setting" at 0, 430, contents 304 wide: S1 to S4 60 wide, 18 apart;
// "Read" 80 wide, its right edge 15 left of "Set", which reaches to 8 from
// the right edge and from the top of "Read" to the bottom of "Batch Set".
const int sceneContentWidth = 304;
inline QPoint sceneButton(int n) { return inGroup(0, 430, 8 + (n - 1) * 78 + 30, buttonHeight / 2); }
inline QRect setButtonRect()
{
    const int right = sceneContentWidth - 8;
    const int left = 217;   // 15 right of "Read", whose place the "Border" text and switch decide
    return QRect(QPoint(left, 34) + QPoint(0, 430) + groupContent,
                 QPoint(right, 34 + 2 * buttonHeight + 8) + QPoint(0, 430) + groupContent);
}
inline QPoint setButton() { return setButtonRect().center(); }
inline QPoint readButton() { return QPoint(setButtonRect().left() - 15 - 40, inGroup(0, 430, 0, 34 + buttonHeight / 2).y()); }
inline QPoint batchSetButton() { return inGroup(0, 430, 8 + 72, 34 + buttonHeight + 8 + buttonHeight / 2); }

// The preview: right edge 8 from the window's, y 8, 674 x 404; its layout
// area is 4 in from every side.
const QRect preview(342, 8, 674, 404);
inline QRect layoutArea() { return preview.adjusted(4, 4, -4, -4); }

// The column of controls left of the preview: the window's light face.
inline QRect controlColumn() { return QRect(0, 0, 330, 420); }

// The switching button's label, 6 from the button's top-left corner; the
// button begins right of "Sec", whose place the fonts decide (175 here).
// Dark while the window is idle, greyed while commands wait.
inline QRect playLabelArea()
{
    return QRect(inGroup(0, 430, 180, 100 + 6), QSize(105, 14));
}

} // namespace WindowLayout

#endif // WINDOWLAYOUT_H
