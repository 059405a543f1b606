import QtQuick 2.4
import QtQuick.Controls 1.4

// One channel window on the preview: dragged by its inner area, moved by the
// keys, resized by its edges and corners, snapped to the wall cells by a
// double-click, exchanged or hidden through its menu.
Rectangle {
    id: rect

    property int chxNum: 1
    property int blockNum: 9
    property double dragMinX: -4
    property double dragMinY: -4
    property double dragMaxX: 0
    property double dragMaxY: 0
    property int borderW: 4
    property int clickFlag: 0
    property point oldRectPos
    property int oldWidth
    property int oldHeight
    property int channelFlag: 0

    readonly property alias doubleClickFlag: center.doubleClickFlag
    readonly property alias contextMenu: menu

    signal singleClick()
    signal exchangeChx(int oldChxNum, int newChxNum)

    // Preview size, from the drag limits.
    readonly property double previewW: dragMaxX + 2 * borderW
    readonly property double previewH: dragMaxY + 2 * borderW
    readonly property double minX: 0 - dragMinX
    readonly property double minY: 0 - dragMinY

    readonly property var channelColors: ["red", "lime", "yellow", "CornflowerBlue", "Cyan",
        "Magenta", "LightSalmon", "Lavender", "DarkKhaki"]

    color: chxNum >= 1 && chxNum <= 9 ? channelColors[chxNum - 1] : "red"
    z: chxNum >= 1 && chxNum <= 9 ? 10 - chxNum : 1
    border.width: borderW
    border.color: "black"

    // A hidden window gives up its geometry; its channel's puck becomes usable.
    onVisibleChanged: {
        if (!visible) {
            x = 4;
            y = 4;
            width = 0;
            height = 0;
        }
    }

    Keys.onPressed: {
        switch (event.key) {
        case Qt.Key_W: case Qt.Key_Up: y -= 1; break;
        case Qt.Key_S: case Qt.Key_Down: y += 1; break;
        case Qt.Key_A: case Qt.Key_Left: x -= 1; break;
        case Qt.Key_D: case Qt.Key_Right: x += 1; break;
        default: return;
        }
        event.accepted = true;
        if (x < minX)
            x = minX;
        if (x + width > previewW - borderW)
            x = previewW - borderW - width;
        if (y < minY)
            y = minY;
        if (y + height > previewH - borderW)
            y = previewH - borderW - height;
    }

    // The label stays inside the border of a narrow window.
    Item {
        x: rect.borderW
        y: rect.borderW
        width: Math.max(0, rect.width - 2 * rect.borderW)
        height: Math.max(0, rect.height - 2 * rect.borderW)
        clip: true
        Text {
            objectName: "chxLabel"
            text: "CH" + rect.chxNum
            font.pointSize: 18
            font.bold: true
            font.family: "KaiTi"
        }
    }

    function pointerInPreview(area, mouse) {
        return area.mapToItem(rect.parent, mouse.x, mouse.y);
    }

    // Wall cell of a point, or null outside the grid; a point on a line
    // belongs to the upper or left cell.
    function cellOf(px, py, n, x0, y0, pw, ph) {
        for (var r = 0; r < n; ++r) {
            for (var c = 0; c < n; ++c) {
                if (x0 + c * pw / n <= px && px <= x0 + (c + 1) * pw / n
                        && y0 + r * ph / n <= py && py <= y0 + (r + 1) * ph / n)
                    return { r: r, c: c };
            }
        }
        return null;
    }

    function snap() {
        var n = blockNum === 9 ? 3 : 4;
        center.chxOldPos = Qt.point(x, y);
        center.chxOldWidth = Math.floor(width);
        center.chxOldHeight = Math.floor(height);
        var x0 = dragMinX + 2 * borderW, y0 = dragMinY + 2 * borderW;
        var pw = previewW - 12, ph = previewH - 12;
        var tl = cellOf(x, y, n, x0, y0, pw, ph);
        var br = cellOf(x + width, y + height, n, x0, y0, pw, ph);
        if (tl !== null) {
            x = x0 + tl.c * pw / n;
            y = y0 + tl.r * ph / n;
            if (tl.r === n - 1)
                y += n === 3 ? -2 : 2;
        }
        if (br !== null) {
            var k = n === 3 ? [1, 3, 0][br.r] : [-1, 1, 4, 0][br.r];
            width = (br.c + 1) * pw / n - x + 8;
            height = (br.r + 1) * ph / n - y + 8 + k;
        }
    }

    function restore() {
        x = center.chxOldPos.x;
        y = center.chxOldPos.y;
        width = center.chxOldWidth;
        height = center.chxOldHeight;
    }

    // The whole window, bands included. While an area is held, Qt Quick
    // delivers no hover, and the held area's own hover state lags behind a
    // window that moves under the pointer; this one's exit comes whenever
    // the pointer leaves the window after a release.
    MouseArea {
        id: hoverArea
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: true
        onExited: rect.border.color = "black"

        MouseArea {
            id: center

            property point chxOldPos
            property int chxOldWidth
            property int chxOldHeight
            property int doubleClickFlag: 1
            property point pressPointer
            property point pressPos
            property bool moved: false

            x: rect.borderW
            y: rect.borderW
            width: Math.max(0, rect.width - 2 * rect.borderW)
            height: Math.max(0, rect.height - 2 * rect.borderW)
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor

            onEntered: if (!pressed) rect.border.color = "white"
            onExited: if (!pressed) rect.border.color = "black"

            onPressed: {
                rect.clickFlag = 1;
                pressPointer = rect.pointerInPreview(center, mouse);
                pressPos = Qt.point(rect.x, rect.y);
                moved = false;
                if (mouse.button === Qt.LeftButton)
                    rect.singleClick();
            }
            onPositionChanged: {
                if (!pressed)
                    return;
                var p = rect.pointerInPreview(center, mouse);
                var nx = pressPos.x + p.x - pressPointer.x;
                var ny = pressPos.y + p.y - pressPointer.y;
                rect.x = Math.max(rect.minX, Math.min(nx, rect.previewW - rect.borderW - rect.width));
                rect.y = Math.max(rect.minY, Math.min(ny, rect.previewH - rect.borderW - rect.height));
                moved = true;
                doubleClickFlag = 1;
                rect.border.color = "white";
            }
            onReleased: {
                rect.released(center, mouse);
                if (mouse.button === Qt.RightButton && !moved)
                    menu.popup();
            }
            onDoubleClicked: {
                if (mouse.button !== Qt.LeftButton)
                    return;
                doubleClickFlag = doubleClickFlag === 1 ? 0 : 1;
                if (doubleClickFlag === 0) {
                    rect.snap();
                    rect.border.color = "Thistle";
                    console.log("extend");
                } else {
                    rect.restore();
                    rect.border.color = "white";
                    console.log("back");
                }
            }
        }

        // Resize bands: horizontal rule -1 left, 1 right, 0 none; the same vertically.
        Repeater {
            model: [
                { name: "left", h: -1, v: 0, cursor: Qt.SizeHorCursor },
                { name: "right", h: 1, v: 0, cursor: Qt.SizeHorCursor },
                { name: "top", h: 0, v: -1, cursor: Qt.SizeVerCursor },
                { name: "bottom", h: 0, v: 1, cursor: Qt.SizeVerCursor },
                { name: "leftTop", h: -1, v: -1, cursor: Qt.SizeFDiagCursor },
                { name: "rightBottom", h: 1, v: 1, cursor: Qt.SizeFDiagCursor },
                { name: "leftBottom", h: -1, v: 1, cursor: Qt.SizeBDiagCursor },
                { name: "rightTop", h: 1, v: -1, cursor: Qt.SizeBDiagCursor }
            ]
            delegate: MouseArea {
                objectName: modelData.name
                x: modelData.h < 0 ? 0 : modelData.h > 0 ? rect.width - rect.borderW : rect.borderW
                y: modelData.v < 0 ? 0 : modelData.v > 0 ? rect.height - rect.borderW : rect.borderW
                width: modelData.h === 0 ? Math.max(0, rect.width - 2 * rect.borderW) : rect.borderW
                height: modelData.v === 0 ? Math.max(0, rect.height - 2 * rect.borderW) : rect.borderW
                hoverEnabled: true
                cursorShape: modelData.cursor

                onEntered: if (!pressed) rect.border.color = "white"
                onExited: if (!pressed) rect.border.color = "black"
                onPressed: {
                    rect.clickFlag = 1;
                    rect.oldRectPos = Qt.point(rect.x, rect.y);
                    rect.oldWidth = Math.floor(rect.width);
                    rect.oldHeight = Math.floor(rect.height);
                }
                onPositionChanged: {
                    if (!pressed)
                        return;
                    var p = rect.pointerInPreview(this, mouse);
                    if (modelData.h < 0)
                        rect.resizeLow(true, p.x);
                    else if (modelData.h > 0)
                        rect.resizeHigh(true, p.x);
                    if (modelData.v < 0)
                        rect.resizeLow(false, p.y);
                    else if (modelData.v > 0)
                        rect.resizeHigh(false, p.y);
                    if (rect.x < 0)
                        rect.x = 0;
                    if (rect.y < 0)
                        rect.y = 0;
                    if (rect.width < 8)
                        rect.width = 8;
                    if (rect.height < 8)
                        rect.height = 8;
                }
                onReleased: rect.released(this, mouse)
            }
        }
    }

    // The window stops at the layout area's edges and at its smallest size
    // while the pointer goes on: released off the window, the border turns
    // black, as no exit comes afterwards. Released on it, the border stays.
    function released(area, mouse) {
        clickFlag = 0;
        var p = area.mapToItem(rect, mouse.x, mouse.y);
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            border.color = "black";
    }

    // Left or top edge to the pointer; the opposite edge stays where it was
    // when the resize began.
    function resizeLow(horizontal, p) {
        var lo = horizontal ? minX : minY;
        var end = horizontal ? oldRectPos.x + oldWidth : oldRectPos.y + oldHeight;
        var pos, size;
        if (p < lo) {
            pos = lo;
            size = end - lo;
        } else if (p < end - 8) {
            pos = p;
            size = end - p;
        } else {
            pos = end - 8;
            size = 8;
        }
        if (horizontal) {
            x = pos;
            width = size;
        } else {
            y = pos;
            height = size;
        }
    }

    // Right or bottom edge to the pointer plus the band's width, at most to
    // the layout area's edge.
    function resizeHigh(horizontal, p) {
        var start = horizontal ? oldRectPos.x : oldRectPos.y;
        var limit = (horizontal ? previewW : previewH) - borderW;
        var edge = p + borderW;
        var size = edge >= limit ? limit - start : edge - (horizontal ? x : y);
        if (horizontal)
            width = size;
        else
            height = size;
    }

    Menu {
        id: menu
        objectName: "menu"
        Menu {
            id: convertMenu
            objectName: "convertMenu"
            title: qsTr("Convert")
            Instantiator {
                model: 9
                MenuItem {
                    text: "CH" + (index + 1)
                    visible: index + 1 !== rect.chxNum && (index < 4 || rect.channelFlag === 1)
                    onTriggered: rect.exchangeChx(rect.chxNum, index + 1)
                }
                onObjectAdded: convertMenu.insertItem(index, object)
                onObjectRemoved: convertMenu.removeItem(object)
            }
        }
        MenuItem {
            objectName: "delChannel"
            text: qsTr("Del Channel") + rect.chxNum
            onTriggered: rect.visible = false
        }
    }
}
