import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

// Layout editing in the real window: presets, pucks, scenes, focus, exchange
// and the preview's size change.
Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "LayoutWindow"
        when: windowShown

        property var win: null

        function init() {
            var c = Qt.createComponent("qrc:///main.qml");
            compare(c.status, Component.Ready, c.errorString());
            win = c.createObject(top);
            verify(win !== null);
            obj("channelCom").currentIndex = 0;
            obj("wallCom").currentIndex = 0;
            waitForRendering(win);
        }

        function cleanup() {
            win.destroy();
            win = null;
            wait(0);
        }

        function obj(name) {
            var o = Find.object(win, name);
            verify(o !== null, "no object " + name);
            return o;
        }

        function ch(n) {
            return obj("ch" + n + "Rect");
        }

        function compareGeometry(item, expected, what) {
            var g = [item.x, item.y, item.width, item.height];
            for (var i = 0; i < 4; ++i)
                verify(Math.abs(g[i] - expected[i]) < 0.01, what + ": " + g + ", expected " + expected);
        }

        function pressPreset(buttons, key) {
            var button = Find.object(obj(buttons), "key" + key);
            verify(button !== null);
            mousePress(button, 21, 21);
            var held = String(button.picture.source);
            mouseRelease(button, 21, 21);
            return held;
        }

        function test_presetButtons_data() {
            return [
                { tag: "4 channels, key 7", channels: 0, buttons: "selfBtn4ch", key: 7, pressed: "left1right2_btn_bk.png",
                  windows: [[1, 4, 4, 443, 396], [2, 447, 4, 223, 198], [3, 447, 202, 223, 198]], hidden: [4] },
                { tag: "4 channels, key 4", channels: 0, buttons: "selfBtn4ch", key: 4, pressed: "four_btn_bk.png",
                  windows: [[1, 4, 4, 333, 198], [4, 337, 202, 333, 198]], hidden: [5, 9] },
                { tag: "9 channels, key 14", channels: 1, buttons: "selfBtn9ch", key: 14, pressed: "nine_btn_bk.png",
                  windows: [[1, 4, 4, 223, 132], [9, 450, 268, 220, 132]], hidden: [] },
                { tag: "9 channels, key 9", channels: 1, buttons: "selfBtn9ch", key: 9, pressed: "big1small7_bk.png",
                  windows: [[1, 4, 4, 499, 297], [6, 338, 301, 165, 99]], hidden: [9] }
            ];
        }

        function test_presetButtons(data) {
            obj("channelCom").currentIndex = data.channels;
            verify(obj(data.buttons).visible);
            var held = pressPreset(data.buttons, data.key);
            verify(held.indexOf("images/" + data.pressed) >= 0, held);
            for (var i = 0; i < data.windows.length; ++i) {
                var w = data.windows[i];
                verify(ch(w[0]).visible);
                compareGeometry(ch(w[0]), w.slice(1), data.tag + ", CH" + w[0]);
            }
            for (var k = 0; k < data.hidden.length; ++k) {
                verify(!ch(data.hidden[k]).visible);
                compareGeometry(ch(data.hidden[k]), [4, 4, 0, 0], data.tag + ", CH" + data.hidden[k]);
            }
        }

        function puck(rowName, n) {
            return Find.object(obj(rowName), "slot" + n).puck;
        }

        // Drags puck n of a row so that its top-left corner is released at (x, y) of the window.
        function dropPuck(rowName, n, x, y) {
            var p = puck(rowName, n);
            mousePress(p, 25, 25);
            mouseMove(win, (p.x + x) / 2 + 25, (p.y + y) / 2 + 25, -1, Qt.LeftButton);
            mouseMove(win, x + 25, y + 25, -1, Qt.LeftButton);
            mouseRelease(win, x + 25, y + 25);
        }

        function test_dropPuck_data() {
            return [
                { tag: "3 x 3, inside", wall: 0, at: [500, 100], shown: true, after: [220, 100, 220.67, 130.67] },
                { tag: "3 x 3, clamped at the right", wall: 0, at: [1000, 100], shown: true, after: [449.33, 100, 220.67, 130.67] },
                { tag: "4 x 4, inside", wall: 1, at: [500, 100], shown: true, after: [220, 100, 164.5, 97] },
                { tag: "on the left border", wall: 0, at: [342, 100], shown: false },
                { tag: "below the preview", wall: 0, at: [500, 413], shown: false },
                { tag: "9 channels, inside", wall: 0, channels: 1, row: "dragChx9ch", at: [600, 300], shown: true,
                  after: [320, 269.33, 220.67, 130.67] }
            ];
        }

        function test_dropPuck(data) {
            if (data.channels)
                obj("channelCom").currentIndex = data.channels;
            obj("wallCom").currentIndex = data.wall;
            var rowName = data.row ? data.row : "dragChx4ch";
            var w = ch(3);
            w.visible = false;
            var s = Find.object(obj(rowName), "slot3");
            verify(s.usable);
            dropPuck(rowName, 3, data.at[0], data.at[1]);
            compare(w.visible, data.shown);
            compare(s.usable, !data.shown, "the puck locks exactly when dropped");
            if (data.shown)
                compareGeometry(w, data.after, data.tag);
            else
                compareGeometry(w, [4, 4, 0, 0], data.tag);
            compare(puck(rowName, 3).x, obj("displayRect").x + 2 * (rowName === "dragChx4ch" ? 70 : 50));
        }

        // The other count's row lies beneath the background and takes no pointer.
        function test_hiddenRowTakesNoPointer() {
            ch(7).visible = false;
            verify(Find.object(obj("dragChx9ch"), "slot7").usable);
            verify(!obj("dragChx9ch").enabled);
            dropPuck("dragChx9ch", 7, 500, 100);
            verify(!ch(7).visible);
        }

        function test_allClean() {
            pressPreset("selfBtn4ch", 4);
            var row = obj("dragChx4ch");
            for (var n = 1; n <= 4; ++n)
                verify(!Find.object(row, "slot" + n).usable);
            mouseClick(Find.object(row, "cleanButton"));
            for (n = 1; n <= 4; ++n) {
                verify(!ch(n).visible, "CH" + n + " hidden");
                compareGeometry(ch(n), [4, 4, 0, 0], "CH" + n);
                verify(Find.object(row, "slot" + n).usable, "puck " + n + " usable");
            }
        }

        function test_deleteButton() {
            pressPreset("selfBtn4ch", 4);
            var s = Find.object(obj("dragChx4ch"), "slot2");
            mouseClick(s.deleteButton);
            verify(!ch(2).visible);
            compareGeometry(ch(2), [4, 4, 0, 0], "CH2");
            verify(s.usable);
            verify(ch(1).visible);
        }

        function test_delChannelFreesPuck() {
            pressPreset("selfBtn4ch", 4);
            ch(3).contextMenu.items[1].trigger();
            verify(!ch(3).visible);
            compareGeometry(ch(3), [4, 4, 0, 0], "CH3");
            verify(Find.object(obj("dragChx4ch"), "slot3").usable);
        }

        function test_sceneButtons_data() {
            return [
                { tag: "idle", busy: 0, flag: 2, shown: true },
                { tag: "busy: the press does nothing", busy: 1, flag: 1, shown: false }
            ];
        }

        // Scene 2 made on a 450 x 278 preview, shown on the 674 x 404 one.
        function test_sceneButtons(data) {
            win.g4chCoordScence2 = "4,4,221,135,225,4,221,135,4,139,221,135,225,139,221,135,1,450,278";
            pressPreset("selfBtn4ch", 0);
            win.gSettingFlag = data.busy;
            mouseClick(obj("sceneBtn2"));
            compare(win.gScenceFlag, data.flag);
            compare(ch(4).visible, data.shown);
            if (data.shown) {
                compareGeometry(ch(4), [337, 202, 333, 198], "CH4");
                compare(obj("resolutionCom").currentIndex, 2);
            }
            win.gSettingFlag = 0;
        }

        function test_resizeThereAndBack() {
            pressPreset("selfBtn4ch", 4);
            win.width = 800;
            compare(obj("displayRect").width, 450);
            compare(obj("displayRect").height, 278);
            compareGeometry(ch(4), [225, 139, 221, 135], "on 450 x 278");
            fuzzyCompare(win.gScaleWidth, 666 / 442, 1e-9);
            win.width = 1024;
            compareGeometry(ch(4), [337, 202, 333, 198], "back on 674 x 404");
        }

        function test_clickFocusesAndKeysMove() {
            pressPreset("selfBtn4ch", 4);
            mouseClick(ch(2), 100, 100);
            verify(ch(2).activeFocus);
            mouseClick(ch(3), 100, 100);
            verify(ch(3).activeFocus);
            verify(!ch(2).focus);
            keyClick(Qt.Key_Right);
            compareGeometry(ch(3), [5, 202, 333, 198], "CH3 one to the right");
        }

        function test_exchange() {
            obj("channelCom").currentIndex = 1;
            pressPreset("selfBtn9ch", 4);
            ch(2).contextMenu.items[0].items[6].trigger();
            verify(ch(7).visible);
            compareGeometry(ch(7), [337, 4, 333, 198], "CH7 where CH2 was");
            verify(!ch(2).visible);
            verify(Find.object(obj("dragChx9ch"), "slot2").usable);
            verify(!Find.object(obj("dragChx9ch"), "slot7").usable);
        }
    }
}
