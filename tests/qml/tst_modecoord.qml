import QtQuick 2.4
import QtTest 1.1
import "qrc:/components/modeCoord.js" as ModeJs

// The layout script on real channel windows (hiding one resets its geometry).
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
    }

    Item {
        id: resoCom
        property int currentIndex: 2
    }

    Item {
        id: modeCom
        property int currentIndex: 0
    }

    TestCase {
        name: "ModeCoord"
        when: windowShown

        property var chs: []

        function init() {
            disp.width = 674;
            disp.height = 404;
            resoCom.currentIndex = 2;
            var comp = Qt.createComponent("qrc:/components/RectChx.qml");
            compare(comp.status, Component.Ready, comp.errorString());
            var list = [];
            for (var n = 1; n <= 9; ++n) {
                var ch = comp.createObject(disp, { chxNum: n, x: 10 * n, y: 5 * n, width: 100, height: 60,
                                                   dragMaxX: Qt.binding(function () { return disp.width - 8; }),
                                                   dragMaxY: Qt.binding(function () { return disp.height - 8; }) });
                verify(ch !== null);
                list.push(ch);
            }
            chs = list;
        }

        function cleanup() {
            for (var i = 0; i < chs.length; ++i)
                chs[i].destroy();
            chs = [];
        }

        function geometry(ch) {
            return [ch.x, ch.y, ch.width, ch.height];
        }

        function compareGeometry(ch, expected, what) {
            var g = geometry(ch);
            for (var i = 0; i < 4; ++i) {
                verify(Math.abs(g[i] - expected[i]) < 1e-6,
                       what + ": CH" + ch.chxNum + " is " + g + ", expected " + expected);
            }
        }

        // Shown windows at their places, every other window hidden at (4, 4, 0, 0).
        function compareLayout(windows, count, what) {
            var shown = {};
            for (var i = 0; i < windows.length; ++i) {
                var w = windows[i];
                shown[w[0]] = true;
                verify(chs[w[0] - 1].visible, what + ": CH" + w[0] + " shown");
                compareGeometry(chs[w[0] - 1], w.slice(1), what);
            }
            for (var n = 1; n <= count; ++n) {
                if (shown[n])
                    continue;
                verify(!chs[n - 1].visible, what + ": CH" + n + " hidden");
                compareGeometry(chs[n - 1], [4, 4, 0, 0], what);
            }
        }

        // Preview 674 x 404: layout area 666 x 396.
        function test_presets4ch_data() {
            return [
                { tag: "0 rectChannel1", key: 0, windows: [[1, 4, 4, 666, 396]] },
                { tag: "3 rectChannel4", key: 3, windows: [[4, 4, 4, 666, 396]] },
                { tag: "4 rectFourAverage", key: 4, windows: [[1, 4, 4, 333, 198], [2, 337, 4, 333, 198],
                                                               [3, 4, 202, 333, 198], [4, 337, 202, 333, 198]] },
                { tag: "5 rectTwoSplit_v12", key: 5, windows: [[1, 4, 4, 333, 396], [2, 337, 4, 333, 396]] },
                { tag: "6 rectTwoSplit_h12", key: 6, windows: [[1, 4, 4, 666, 198], [2, 4, 202, 666, 198]] },
                { tag: "7 rectLeft1right2", key: 7, windows: [[1, 4, 4, 443, 396], [2, 447, 4, 223, 198],
                                                               [3, 447, 202, 223, 198]] },
                { tag: "8 rectTop1bottom2", key: 8, windows: [[1, 4, 4, 666, 264], [2, 4, 268, 333, 132],
                                                               [3, 337, 268, 333, 132]] },
                { tag: "9 rectLeft2right1", key: 9, windows: [[2, 4, 4, 223, 198], [3, 4, 202, 223, 198],
                                                               [1, 227, 4, 443, 396]] },
                { tag: "10 rectLeftTop", key: 10, windows: [[1, 59, 70, 222, 132], [2, 4, 4, 666, 396]] },
                { tag: "11 rectTwoSmall", key: 11, windows: [[1, 59.5, 202, 222, 132], [2, 392.5, 202, 222, 132],
                                                              [3, 4, 4, 666, 396]] },
                { tag: "12 rectLeft3right1", key: 12, windows: [[2, 4, 4, 223, 133], [3, 4, 137, 223, 133],
                                                                 [4, 4, 270, 223, 130], [1, 227, 4, 443, 396]] },
                { tag: "13 rectTop1bottom3_2", key: 13, windows: [[1, 4, 4, 666, 264], [2, 4, 268, 222, 132],
                                                                   [3, 226, 268, 222, 132], [4, 448, 268, 222, 132]] },
                { tag: "14 rectTop2bottom1", key: 14, windows: [[2, 4, 4, 333, 198], [3, 337, 4, 333, 198],
                                                                 [1, 170.5, 202, 335, 198]] }
            ];
        }

        function test_presets4ch(data) {
            // Window 7 shown somewhere: only keys 0 to 4 may hide it.
            ModeJs.chXYWH(chs[6], 50, 60, 70, 80);
            ModeJs.applyPreset4ch(data.key, disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5],
                                  chs[6], chs[7], chs[8]);
            compareLayout(data.windows, 4, data.tag);
            if (data.key <= 4) {
                verify(!chs[6].visible);
                compareGeometry(chs[6], [4, 4, 0, 0], "window 7 hidden");
            } else {
                verify(chs[6].visible);
                compareGeometry(chs[6], [50, 60, 70, 80], "window 7 left alone");
            }
        }

        function test_presets9ch_data() {
            return [
                { tag: "2 rectChannel3", key: 2, windows: [[3, 4, 4, 666, 396]] },
                { tag: "3 rectEightAverage", key: 3, windows: [
                      [1, 4, 4, 166.5, 198], [2, 170.5, 4, 166.5, 198], [3, 337, 4, 166.5, 198], [4, 503.5, 4, 166.5, 198],
                      [5, 4, 202, 166.5, 198], [6, 170.5, 202, 166.5, 198], [7, 337, 202, 166.5, 198],
                      [8, 503.5, 202, 166.5, 198]] },
                { tag: "4 rectFourAverage", key: 4, windows: [[1, 4, 4, 333, 198], [2, 337, 4, 333, 198],
                                                               [3, 4, 202, 333, 198], [4, 337, 202, 333, 198]] },
                { tag: "7 rectChannel6", key: 7, windows: [[6, 4, 4, 666, 396]] },
                { tag: "8 rectBig1Small5", key: 8, windows: [
                      [1, 4, 4, 443, 264], [2, 447, 4, 223, 132], [3, 447, 136, 223, 132], [4, 447, 268, 223, 132],
                      [6, 4, 268, 223, 132], [5, 227, 268, 220, 132]] },
                { tag: "9 rectBig1Small7", key: 9, windows: [
                      [1, 4, 4, 499, 297], [2, 503, 4, 167, 99], [3, 503, 103, 167, 99], [4, 503, 202, 167, 99],
                      [5, 503, 301, 167, 99], [6, 338, 301, 165, 99], [7, 171, 301, 167, 99], [8, 4, 301, 167, 99]] },
                { tag: "12 rectChannel9", key: 12, windows: [[9, 4, 4, 666, 396]] },
                { tag: "13 rectSixAverage", key: 13, windows: [
                      [1, 4, 4, 223, 198], [2, 227, 4, 223, 198], [3, 450, 4, 220, 198],
                      [4, 4, 202, 223, 198], [5, 227, 202, 223, 198], [6, 450, 202, 220, 198]] },
                { tag: "14 rectNineAverage", key: 14, windows: [
                      [1, 4, 4, 223, 132], [2, 227, 4, 223, 132], [3, 450, 4, 220, 132],
                      [4, 4, 136, 223, 132], [5, 227, 136, 223, 132], [6, 450, 136, 220, 132],
                      [7, 4, 268, 223, 132], [8, 227, 268, 223, 132], [9, 450, 268, 220, 132]] },
                // An odd layout height leaves a gap row and lets windows 4 and 5 end below the area.
                { tag: "13 rectSixAverage 675 x 405", key: 13, w: 675, h: 405, windows: [
                      [1, 4, 4, 223, 198], [2, 227, 4, 223, 198], [3, 450, 4, 221, 199],
                      [4, 4, 203, 223, 199], [5, 227, 203, 223, 199], [6, 450, 203, 221, 198]] }
            ];
        }

        function test_presets9ch(data) {
            if (data.w) {
                disp.width = data.w;
                disp.height = data.h;
            }
            ModeJs.applyPreset9ch(data.key, disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5],
                                  chs[6], chs[7], chs[8]);
            compareLayout(data.windows, 9, data.tag);
        }

        // The named operations are the ones the keys apply.
        function test_namedOperations() {
            ModeJs.rectLeft1right2(disp, chs[0], chs[1], chs[2], chs[3]);
            compareGeometry(chs[0], [4, 4, 443, 396], "rectLeft1right2");
            verify(!chs[3].visible);
            ModeJs.rectChannel7(disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5], chs[6], chs[7], chs[8]);
            compareLayout([[7, 4, 4, 666, 396]], 9, "rectChannel7");
            // Without windows 5 to 9 the 2 x 2 split leaves them as they are.
            ModeJs.chXYWH(chs[6], 20, 30, 40, 50);
            ModeJs.rectFourAverage(disp, chs[0], chs[1], chs[2], chs[3]);
            verify(chs[6].visible);
            compareGeometry(chs[6], [20, 30, 40, 50], "rectFourAverage on four");
            ModeJs.rectFourAverage(disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5], chs[6], chs[7], chs[8]);
            verify(!chs[6].visible);
        }

        function test_restrictField_data() {
            return [
                { tag: "inside", before: [100, 50, 200, 100], after: [100, 50, 200, 100] },
                { tag: "wider than the area", before: [100, 50, 700, 100], after: [4, 50, 666, 100] },
                { tag: "higher than the area, height before y", before: [4, 380, 100, 500], after: [4, 4, 100, 396] },
                { tag: "too small", before: [10, 10, 5, 5], after: [10, 10, 8, 8] },
                { tag: "left and above", before: [-10, -3, 100, 50], after: [4, 4, 100, 50] },
                { tag: "right and below", before: [650, 390, 100, 50], after: [570, 350, 100, 50] },
                { tag: "fills the area", before: [4, 4, 666, 396], after: [4, 4, 666, 396] }
            ];
        }

        function test_restrictField(data) {
            var b = data.before;
            ModeJs.chXYWH(chs[8], b[0], b[1], b[2], b[3]);
            ModeJs.restrictField9ch(disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5], chs[6], chs[7], chs[8]);
            compareGeometry(chs[8], data.after, data.tag);
        }

        function test_restrictFieldHiddenWindows() {
            chs[1].visible = false;
            ModeJs.restrictField4ch(disp, chs[0], chs[1], chs[2], chs[3]);
            compareGeometry(chs[1], [4, 4, 8, 8], "hidden window clamped");
        }

        function test_stretchThereAndBack() {
            ModeJs.rectFourAverage(disp, chs[0], chs[1], chs[2], chs[3]);
            ModeJs.stretchWidth((674 - 8) / (450 - 8), chs[0], chs[1], chs[2], chs[3]);
            ModeJs.stretchHeight((404 - 8) / (278 - 8), chs[0], chs[1], chs[2], chs[3]);
            compareGeometry(chs[3], [225, 139, 221, 135], "on 450 x 278");
            // Window 5 was not given.
            compareGeometry(chs[4], [50, 25, 100, 60], "window 5 untouched");
            ModeJs.stretchWidth((450 - 8) / (674 - 8), chs[0], chs[1], chs[2], chs[3]);
            ModeJs.stretchHeight((278 - 8) / (404 - 8), chs[0], chs[1], chs[2], chs[3]);
            compareGeometry(chs[0], [4, 4, 333, 198], "back on 674 x 404");
            compareGeometry(chs[3], [337, 202, 333, 198], "back on 674 x 404");
        }

        function sceneString(windows, code, w, h) {
            var f = [];
            for (var i = 0; i < windows.length; ++i)
                f = f.concat(windows[i]);
            return f.concat([code, w, h]).join(",");
        }

        function test_sceneOnSmallerPreview() {
            disp.width = 450;
            disp.height = 278;
            var coord = sceneString([[4, 4, 333, 198], [337, 4, 333, 198], [4, 202, 333, 198],
                                     [337, 202, 333, 198]], 3, 674, 404);
            ModeJs.updateCoord4ch(coord, disp, chs[0], chs[1], chs[2], chs[3], resoCom);
            compare(resoCom.currentIndex, 0);
            compareGeometry(chs[0], [4, 4, 221, 135], "window 1");
            compareGeometry(chs[3], [225, 139, 221, 135], "window 4");
            for (var n = 0; n < 4; ++n)
                verify(chs[n].visible);
        }

        function test_sceneVisibility_data() {
            return [
                { tag: "33 x 33 shown", w: 33, h: 33, shown: true },
                { tag: "32 wide hidden", w: 32, h: 100, shown: false },
                { tag: "32 high hidden", w: 100, h: 32, shown: false },
                { tag: "fractions rounded down", w: 33.9, h: 32.9, shown: false }
            ];
        }

        function test_sceneVisibility(data) {
            var coord = sceneString([[100, 100, data.w, data.h], [4, 4, 333, 198], [4, 4, 333, 198],
                                     [4, 4, 333, 198]], 0, 674, 404);
            ModeJs.updateCoord4ch(coord, disp, chs[0], chs[1], chs[2], chs[3], resoCom);
            compare(resoCom.currentIndex, 3);
            compare(chs[0].visible, data.shown);
            if (data.shown)
                compareGeometry(chs[0], [100, 100, 33, 33], data.tag);
            else
                compareGeometry(chs[0], [4, 4, 8, 8], data.tag + ": reset, then clamped");
        }

        // A scene never set: all zeros and a preview of 0 x 0.
        function test_sceneNeverSet() {
            var zeros = [];
            for (var i = 0; i < 36; ++i)
                zeros.push(0);
            ModeJs.updateCoord9ch(zeros.concat([3, 0, 0]).join(","), disp, chs[0], chs[1], chs[2], chs[3],
                                  chs[4], chs[5], chs[6], chs[7], chs[8], resoCom);
            compare(resoCom.currentIndex, 0);
            for (var n = 0; n < 9; ++n) {
                verify(!chs[n].visible, "CH" + (n + 1) + " hidden");
                verify(chs[n].width >= 8 && chs[n].height >= 8, "CH" + (n + 1) + " at least 8 x 8");
            }
        }

        function test_sceneBadCodeKeepsResolution() {
            var coord = sceneString([[4, 4, 333, 198], [337, 4, 333, 198], [4, 202, 333, 198],
                                     [337, 202, 333, 198]], 7, 674, 404);
            ModeJs.updateCoord4ch(coord, disp, chs[0], chs[1], chs[2], chs[3], resoCom);
            compare(resoCom.currentIndex, 2);
            compareGeometry(chs[1], [337, 4, 333, 198], "still shown");
        }

        function test_storedMode() {
            modeCom.currentIndex = 1;
            var info = ["m1", 674, 404, 10.5, 20, 100, 100, 200, 200, 32, 100, 300, 40, 50, 60,
                        4, 4, 100, 100].join(",");
            for (var pass = 0; pass < 2; ++pass) {
                ModeJs.updataToDispRect4ch(modeCom, info, disp, chs[0], chs[1], chs[2], chs[3]);
                compareGeometry(chs[0], [10.5, 20, 100, 100], "no rounding, pass " + pass);
                verify(chs[0].visible);
                verify(!chs[1].visible, "32 wide hidden, pass " + pass);
                verify(chs[2].visible);
                verify(chs[3].visible);
            }
            modeCom.currentIndex = 0;
            ModeJs.updataToDispRect9ch(modeCom, "", disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5],
                                       chs[6], chs[7], chs[8]);
            compareGeometry(chs[8], [450, 268, 220, 132], "Default: 3 x 3");
        }

        function test_exchange() {
            ModeJs.rectFourAverage(disp, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5], chs[6], chs[7], chs[8]);
            ModeJs.exchangeChx(2, 7, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5], chs[6], chs[7], chs[8]);
            verify(chs[6].visible);
            compareGeometry(chs[6], [337, 4, 333, 198], "window 7 where window 2 was");
            verify(!chs[1].visible);
            compareGeometry(chs[1], [4, 4, 0, 0], "window 2 hidden");
            ModeJs.exchangeChx(1, 4, chs[0], chs[1], chs[2], chs[3], chs[4], chs[5], chs[6], chs[7], chs[8]);
            compareGeometry(chs[0], [337, 202, 333, 198], "window 1");
            compareGeometry(chs[3], [4, 4, 333, 198], "window 4");
        }
    }
}
