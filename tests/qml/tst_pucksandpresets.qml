import QtQuick 2.4
import QtTest 1.1

// Puck rows and preset buttons on their own, driven by real mouse events.
Item {
    id: root
    width: 1024
    height: 768

    SignalSpy { id: releaseSpy; signalName: "release" }
    SignalSpy { id: deleteSpy; signalName: "deleteChx" }
    SignalSpy { id: keySpy; signalName: "keyDown" }

    TestCase {
        name: "PucksAndPresets"
        when: windowShown

        property var obj: null
        // What the release handler answers.
        property int answer: 1

        function make(file, props) {
            var comp = Qt.createComponent("qrc:/components/" + file);
            compare(comp.status, Component.Ready, comp.errorString());
            obj = comp.createObject(root, props);
            verify(obj !== null);
            return obj;
        }

        function cleanup() {
            if (obj !== null)
                obj.destroy();
            obj = null;
            releaseSpy.clear();
            deleteSpy.clear();
            keySpy.clear();
            wait(0);
        }

        function makeRow(file) {
            var row = make(file, { xCoord: 342, yCoord: 432 });
            row.release.connect(function () { row.chxEnable = answer; });
            releaseSpy.target = row;
            deleteSpy.target = row;
            return row;
        }

        function slot(row, n) {
            return findChild(row, "slot" + n);
        }

        function rows_data() {
            return [
                { tag: "4 channels", file: "DragChx4ch.qml", count: 4, step: 70, del: [40, 18], clean: [280, -7] },
                { tag: "9 channels", file: "DragChx9ch.qml", count: 9, step: 50, del: [0, 15], clean: [0, 50] }
            ];
        }

        function test_rowLayout_data() { return rows_data(); }

        function test_rowLayout(data) {
            var row = makeRow(data.file);
            compare(row.chxModel.count, data.count);
            for (var n = 1; n <= data.count; ++n) {
                var s = slot(row, n);
                compare(s.puck.x, 342 + (n - 1) * data.step);
                compare(s.puck.y, 432);
                compare(s.deleteButton.x, 342 + (n - 1) * data.step + data.del[0]);
                compare(s.deleteButton.y, 428);
                compare(s.deleteButton.width, data.del[1]);
            }
            var clean = findChild(row, "cleanButton");
            compare(clean.x, 342 + data.clean[0]);
            compare(clean.y, 432 + data.clean[1]);
            // The preview's height changed: the row follows.
            row.yCoord = 500;
            compare(slot(row, data.count).puck.y, 500);
        }

        // A usable puck dragged and released: its corner and channel are handed
        // over; it locks only when the handler says it was dropped in the preview.
        function test_dragPuck_data() {
            return [
                { tag: "4 channels, dropped", file: "DragChx4ch.qml", n: 2, step: 70, answer: 0 },
                { tag: "4 channels, not dropped", file: "DragChx4ch.qml", n: 3, step: 70, answer: 1 },
                { tag: "9 channels, dropped", file: "DragChx9ch.qml", n: 8, step: 50, answer: 0 }
            ];
        }

        function test_dragPuck(data) {
            var row = makeRow(data.file);
            answer = data.answer;
            row["ch" + data.n + "En"] = 1;
            var s = slot(row, data.n);
            verify(s.usable);
            var home = 342 + (data.n - 1) * data.step;
            mousePress(root, home + 25, 457);
            mouseMove(root, home + 10, 300, -1, Qt.LeftButton);
            mouseMove(root, 500 + 25, 100 + 25, -1, Qt.LeftButton);
            mouseRelease(root, 525, 125);
            compare(releaseSpy.count, 1);
            compare(row.xC, 500);
            compare(row.yC, 100);
            compare(row.chxIndex, data.n);
            compare(s.usable, data.answer === 1);
            compare(s.puck.x, home, "back in the row");
            compare(s.puck.y, 432);
        }

        function test_lockedPuckTakesNoInput() {
            var row = makeRow("DragChx4ch.qml");
            verify(!slot(row, 1).usable);
            mousePress(root, 367, 457);
            mouseMove(root, 500, 100, -1, Qt.LeftButton);
            mouseRelease(root, 500, 100);
            compare(releaseSpy.count, 0);
            compare(slot(row, 1).puck.x, 342);
        }

        function test_deleteButton_data() { return rows_data(); }

        function test_deleteButton(data) {
            var row = makeRow(data.file);
            var s = slot(row, 2);
            verify(!s.usable);
            mouseClick(s.deleteButton);
            compare(deleteSpy.count, 1);
            compare(deleteSpy.signalArguments[0][0], 2);
            verify(s.usable);
            // A usable puck's delete button shows nothing and does nothing.
            mouseClick(s.deleteButton);
            compare(deleteSpy.count, 1);
        }

        function test_allClean_data() { return rows_data(); }

        function test_allClean(data) {
            var row = makeRow(data.file);
            mouseClick(findChild(row, "cleanButton"));
            compare(deleteSpy.count, data.count);
            for (var i = 0; i < data.count; ++i)
                compare(deleteSpy.signalArguments[i][0], i + 1);
        }

        function test_usableFollowsWindow() {
            var row = makeRow("DragChx9ch.qml");
            row.ch9En = 1;
            verify(slot(row, 9).usable);
            compare(row.chxModel.get(8).en, 1);
            row.ch9En = 0;
            verify(!slot(row, 9).usable);
        }

        function test_presetButtons_data() {
            return [
                { tag: "4 channels key 0", file: "SelfBtn4ch.qml", key: 0, font: "1.png", back: "1bk.png" },
                { tag: "4 channels key 7", file: "SelfBtn4ch.qml", key: 7, font: "left1right2_btn.png", back: "left1right2_btn_bk.png" },
                { tag: "4 channels key 14", file: "SelfBtn4ch.qml", key: 14, font: "top2bottom1.png", back: "top2bottom1_bk.png" },
                { tag: "9 channels key 3", file: "SelfBtn9ch.qml", key: 3, font: "avg8.png", back: "avg8_bk.png" },
                { tag: "9 channels key 9", file: "SelfBtn9ch.qml", key: 9, font: "big1small7_btn.png", back: "big1small7_bk.png" },
                { tag: "9 channels key 14", file: "SelfBtn9ch.qml", key: 14, font: "nine_btn.png", back: "nine_btn_bk.png" }
            ];
        }

        // Buttons fill 3 rows of 5, 42 pixels with 12 between columns and 6 between rows.
        function test_presetButtons(data) {
            var buttons = make(data.file, { x: 12, y: 280 });
            keySpy.target = buttons;
            waitForRendering(buttons);
            var button = findChild(buttons, "key" + data.key);
            compare(button.x, (data.key % 5) * 54);
            compare(button.y, Math.floor(data.key / 5) * 48);
            compare(button.width, 42);
            verify(String(button.picture.source).match(/images\/(.*)$/)[1] === data.font);
            mousePress(button, 21, 21);
            compare(String(button.picture.source).match(/images\/(.*)$/)[1], data.back);
            compare(String(button.color), String(Qt.lighter("silver", 1)));
            compare(keySpy.count, 0);
            mouseRelease(button, 21, 21);
            compare(String(button.picture.source).match(/images\/(.*)$/)[1], data.font);
            compare(keySpy.count, 1);
            compare(keySpy.signalArguments[0][0], data.key);
        }
    }
}
