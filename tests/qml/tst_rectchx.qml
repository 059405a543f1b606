import QtQuick 2.4
import QtTest 1.1

// A channel window on a 674 x 404 preview, driven by real mouse and key events.
Item {
    id: root
    width: 1024
    height: 768

    Rectangle {
        id: disp
        x: 342
        y: 8
        width: 674
        height: 404
        clip: true
    }

    SignalSpy { id: clickSpy; signalName: "singleClick" }
    SignalSpy { id: exchangeSpy; signalName: "exchangeChx" }

    TestCase {
        name: "RectChx"
        when: windowShown

        property var ch: null

        function makeWindow(geometry, props) {
            var comp = Qt.createComponent("qrc:/components/RectChx.qml");
            compare(comp.status, Component.Ready, comp.errorString());
            var p = { chxNum: 2, x: geometry[0], y: geometry[1], width: geometry[2], height: geometry[3],
                      dragMaxX: disp.width - 8, dragMaxY: disp.height - 8 };
            for (var k in props)
                p[k] = props[k];
            ch = comp.createObject(disp, p);
            verify(ch !== null);
            clickSpy.target = ch;
            exchangeSpy.target = ch;
            clickSpy.clear();
            exchangeSpy.clear();
            waitForRendering(ch);
            return ch;
        }

        function cleanup() {
            if (ch !== null)
                ch.destroy();
            ch = null;
            wait(0);
        }

        function compareGeometry(expected, what) {
            var g = [ch.x, ch.y, ch.width, ch.height];
            for (var i = 0; i < 4; ++i)
                verify(Math.abs(g[i] - expected[i]) < 0.01, what + ": " + g + ", expected " + expected);
        }

        // Press at a point of the window, move to a point of the preview, release there.
        function dragTo(from, to, button) {
            mousePress(ch, from[0], from[1], button);
            mouseMove(disp, (from[0] + ch.x + to[0]) / 2, (from[1] + ch.y + to[1]) / 2, -1, button);
            mouseMove(disp, to[0], to[1], -1, button);
            mouseRelease(disp, to[0], to[1], button);
        }

        function test_drag_data() {
            return [
                { tag: "to the right, stops at W - 4 - width", to: [900, 100], after: [470, 50, 200, 100] },
                { tag: "to the left, stops at 4", to: [-200, 100], after: [4, 50, 200, 100] },
                { tag: "down, stops at H - 4 - height", to: [200, 900], after: [100, 300, 200, 100] },
                { tag: "up, stops at 4", to: [200, -50], after: [100, 4, 200, 100] },
                { tag: "inside", to: [250, 130], after: [150, 80, 200, 100] },
                { tag: "with the right button", to: [250, 130], button: Qt.RightButton, after: [150, 80, 200, 100] }
            ];
        }

        // Pressed at the window's (100, 50), which is the preview's (200, 100).
        function test_drag(data) {
            makeWindow([100, 50, 200, 100]);
            var button = data.button === undefined ? Qt.LeftButton : data.button;
            dragTo([100, 50], data.to, button);
            compareGeometry(data.after, data.tag);
            compare(ch.clickFlag, 0);
            compare(clickSpy.count, button === Qt.LeftButton ? 1 : 0);
            if (button === Qt.RightButton)
                verify(!ch.contextMenu.__popupVisible, "a moving right press opens no menu");
        }

        function test_keys_data() {
            return [
                { tag: "right arrow stops at 470", start: [465, 50], key: Qt.Key_Right, after: [470, 50] },
                { tag: "D", start: [100, 50], key: Qt.Key_D, after: [110, 50] },
                { tag: "left arrow stops at 4", start: [9, 50], key: Qt.Key_Left, after: [4, 50] },
                { tag: "A", start: [100, 50], key: Qt.Key_A, after: [90, 50] },
                { tag: "down arrow stops at 300", start: [100, 295], key: Qt.Key_Down, after: [100, 300] },
                { tag: "S", start: [100, 50], key: Qt.Key_S, after: [100, 60] },
                { tag: "up arrow stops at 4", start: [100, 8], key: Qt.Key_Up, after: [100, 4] },
                { tag: "W", start: [100, 50], key: Qt.Key_W, after: [100, 40] }
            ];
        }

        function test_keys(data) {
            makeWindow([data.start[0], data.start[1], 200, 100]);
            ch.forceActiveFocus();
            verify(ch.activeFocus);
            for (var i = 0; i < 10; ++i)
                keyClick(data.key);
            compareGeometry([data.after[0], data.after[1], 200, 100], data.tag);
        }

        // Window (100, 50, 200, 100): its right edge is at 300, its bottom at 150.
        function test_resize_data() {
            return [
                { tag: "left edge far right: 8 wide, right edge kept", at: [2, 50], to: [600, 100], after: [292, 50, 8, 100] },
                { tag: "left edge past the area", at: [2, 50], to: [-50, 100], after: [4, 50, 296, 100] },
                { tag: "left edge to 150", at: [2, 50], to: [150, 100], after: [150, 50, 150, 100] },
                { tag: "right edge past the area ends at W - 4", at: [198, 50], to: [900, 100], after: [100, 50, 570, 100] },
                { tag: "right edge to 200", at: [198, 50], to: [200, 100], after: [100, 50, 104, 100] },
                { tag: "right edge left of the window: 8 wide", at: [198, 50], to: [50, 100], after: [100, 50, 8, 100] },
                { tag: "top edge far down: 8 high, bottom kept", at: [100, 2], to: [200, 600], after: [100, 142, 200, 8] },
                { tag: "top edge past the area", at: [100, 2], to: [200, -30], after: [100, 4, 200, 146] },
                { tag: "bottom edge past the area ends at H - 4", at: [100, 98], to: [200, 900], after: [100, 50, 200, 350] },
                { tag: "left-top corner", at: [2, 2], to: [50, 20], after: [50, 20, 250, 130] },
                { tag: "right-bottom corner", at: [198, 98], to: [400, 300], after: [100, 50, 304, 254] },
                { tag: "left-bottom corner", at: [2, 98], to: [50, 300], after: [50, 50, 250, 254] },
                { tag: "right-top corner", at: [198, 2], to: [400, 20], after: [100, 20, 304, 130] }
            ];
        }

        function test_resize(data) {
            makeWindow([100, 50, 200, 100]);
            mousePress(ch, data.at[0], data.at[1]);
            compare(ch.clickFlag, 1);
            mouseMove(disp, data.to[0] - 1, data.to[1] - 1, -1, Qt.LeftButton);
            mouseMove(disp, data.to[0], data.to[1], -1, Qt.LeftButton);
            mouseRelease(disp, data.to[0], data.to[1]);
            compareGeometry(data.after, data.tag);
            compare(ch.clickFlag, 0);
            compare(clickSpy.count, 0, "a band is not the inner area");
        }

        // A left band released with the pointer off the band gives the border
        // back its black at once.
        function test_leftBandReleaseRestoresBorder_data() {
            return [
                { tag: "left", at: [2, 50], to: [-50, 100] },
                { tag: "left-top", at: [2, 2], to: [-50, -30] },
                { tag: "left-bottom", at: [2, 98], to: [-50, 900] }
            ];
        }

        function test_leftBandReleaseRestoresBorder(data) {
            makeWindow([100, 50, 200, 100]);
            mouseMove(ch, data.at[0], data.at[1]);
            mousePress(ch, data.at[0], data.at[1]);
            mouseMove(disp, data.to[0] - 1, data.to[1] - 1, -1, Qt.LeftButton);
            mouseMove(disp, data.to[0], data.to[1], -1, Qt.LeftButton);
            verify(Qt.colorEqual(ch.border.color, "white"), "white while resizing: " + ch.border.color);
            mouseRelease(disp, data.to[0], data.to[1]);
            verify(Qt.colorEqual(ch.border.color, "black"), "black once released: " + ch.border.color);
        }

        function test_snap_data() {
            return [
                { tag: "3 x 3, top left", block: 9, before: [100, 50, 200, 100], after: [4, 4, 445.33, 268.33] },
                { tag: "3 x 3, bottom right", block: 9, before: [500, 300, 160, 96], after: [445.33, 263.33, 224.67, 136.67] },
                { tag: "4 x 4, top left", block: 16, before: [100, 50, 200, 100], after: [4, 4, 335, 201] },
                { tag: "4 x 4, bottom right", block: 16, before: [500, 300, 160, 90], after: [335, 300, 335, 100] },
                { tag: "filling the area: unchanged", block: 9, before: [4, 4, 666, 396], after: [4, 4, 666, 396] }
            ];
        }

        function test_snap(data) {
            makeWindow(data.before, { blockNum: data.block });
            mouseDoubleClickSequence(ch, 20, 20);
            compare(ch.doubleClickFlag, 0);
            compareGeometry(data.after, "snapped");
            compare(String(ch.border.color), String(Qt.lighter("Thistle", 1)));
            mouseDoubleClickSequence(disp, ch.x + 10, ch.y + 10);
            compare(ch.doubleClickFlag, 1);
            compareGeometry(data.before, "restored");
        }

        // A drag ends the snapped state without restoring: the next double-click snaps again.
        function test_dragEndsSnap() {
            makeWindow([100, 50, 200, 100]);
            mouseDoubleClickSequence(ch, 20, 20);
            compare(ch.doubleClickFlag, 0);
            dragTo([20, 20], [40, 40], Qt.LeftButton);
            compare(ch.doubleClickFlag, 1);
            compareGeometry([20, 20, 445.33, 268.33], "dragged, not restored");
            mouseDoubleClickSequence(ch, 20, 20);
            compare(ch.doubleClickFlag, 0);
            compareGeometry([4, 4, 666, 396], "snapped again");
        }

        function convertEntries() {
            var entries = [];
            var items = ch.contextMenu.items[0].items;
            for (var i = 0; i < items.length; ++i) {
                if (items[i].visible)
                    entries.push(items[i].text);
            }
            return entries;
        }

        function test_convertEntries_data() {
            return [
                { tag: "4 channels", flag: 0, entries: ["CH1", "CH3", "CH4"] },
                { tag: "9 channels", flag: 1, entries: ["CH1", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "CH9"] }
            ];
        }

        function test_convertEntries(data) {
            makeWindow([100, 50, 200, 100], { channelFlag: data.flag });
            compare(ch.contextMenu.items[0].title, "Convert");
            compare(convertEntries(), data.entries);
            ch.contextMenu.items[0].items[6].trigger();
            compare(exchangeSpy.count, 1);
            compare(exchangeSpy.signalArguments[0][0], 2);
            compare(exchangeSpy.signalArguments[0][1], 7);
        }

        function test_rightClickOpensMenu() {
            makeWindow([100, 50, 200, 100]);
            mouseClick(ch, 50, 50, Qt.RightButton);
            tryVerify(function () { return ch.contextMenu.__popupVisible; }, 2000);
            ch.contextMenu.__dismissMenu();
            tryVerify(function () { return !ch.contextMenu.__popupVisible; }, 2000);
        }

        function test_delChannel() {
            makeWindow([100, 50, 200, 100], { chxNum: 3 });
            var del = ch.contextMenu.items[1];
            compare(del.text, "Del Channel3");
            del.trigger();
            verify(!ch.visible);
            compareGeometry([4, 4, 0, 0], "hidden");
        }

        function test_colourAndStacking_data() {
            return [
                { tag: "1", num: 1, colour: "red", z: 9 },
                { tag: "4", num: 4, colour: "CornflowerBlue", z: 6 },
                { tag: "9", num: 9, colour: "DarkKhaki", z: 1 },
                { tag: "other", num: 12, colour: "red", z: 1 }
            ];
        }

        function test_colourAndStacking(data) {
            makeWindow([100, 50, 200, 100], { chxNum: data.num });
            compare(String(ch.color), String(Qt.lighter(data.colour, 1)));
            compare(ch.z, data.z);
        }
    }
}
