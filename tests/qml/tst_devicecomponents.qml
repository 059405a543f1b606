import QtQuick 2.4
import QtTest 1.2
import QtQuick.Window 2.2
import "find.js" as Find

// The device group's three components on their own, with a list of their
// own as the table's model.
Item {
    id: top
    width: 600
    height: 400

    ListModel { id: rows }
    // Where a pasted text is copied from, as the operator copies it from
    // another program.
    TextInput { id: clipSource; visible: false }

    TestCase {
        name: "DeviceComponents"
        when: windowShown

        property var item: null

        function cleanup() {
            if (item) {
                item.destroy()
                item = null
            }
            rows.clear()
        }

        function make(url, props) {
            var c = Qt.createComponent(url)
            compare(c.status, Component.Ready, c.errorString())
            item = c.createObject(top, props || {})
            verify(item !== null)
            return item
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, top, { target: target, signalName: signalName })
        }

        Component { id: spyComponent; SignalSpy {} }

        function fillRows(n) {
            for (var i = 0; i < n; ++i)
                rows.append({ name: "Dev" + (i + 1), ip: "192.168.1." + (101 + i), status: "Standby" })
        }

        // A point inside row `row` of the table, in the table's coordinates.
        function rowY(table, row) {
            for (var y = 0; y < table.height; ++y) {
                if (table.rowAt(6, y) === row)
                    return y + 3
            }
            fail("row " + row + " not shown")
        }

        // ---- SearchBar ----

        function test_searchPressStartsOneSearch() {
            var bar = make("qrc:/components/SearchBar.qml", { width: 300 })
            var clicked = spy(bar, "searchClicked")
            var btn = Find.object(bar, "searchBtn")
            bar.progressValue = 0.4
            waitForRendering(bar)

            mouseClick(btn)
            compare(clicked.count, 1)
            compare(bar.searchEnable, 1)
            compare(bar.progressValue, 0)

            // Until the interface reports the end, presses do nothing.
            bar.progressValue = 0.3
            mouseClick(btn)
            compare(clicked.count, 1)
            compare(bar.progressValue, 0.3)

            bar.searchEnable = 0
            mouseClick(btn)
            compare(clicked.count, 2)

            bar.searchBtnEn = false
            bar.searchEnable = 0
            mouseClick(btn)
            compare(clicked.count, 2)
        }

        function test_percentText_data() {
            return [
                { tag: "start", value: 0, text: "0%" },
                { tag: "nine steps", value: 0.05 + 0.05 + 0.05 + 0.05 + 0.05 + 0.05 + 0.05 + 0.05 + 0.05, text: "45%" },
                { tag: "below a whole", value: 0.999, text: "99%" },
                { tag: "full", value: 1, text: "100%" },
                { tag: "beyond full", value: 1.05, text: "100%" }
            ]
        }

        function test_percentText(data) {
            var bar = make("qrc:/components/SearchBar.qml", { width: 300 })
            bar.progressValue = 0.5
            bar.progressValue = data.value
            compare(Find.object(bar, "searchPercent").text, data.text)
        }

        // ---- DeviceTable ----

        function makeTable(n) {
            fillRows(n)
            var t = make("qrc:/components/DeviceTable.qml", { width: 295, height: 150, model: rows })
            waitForRendering(t)
            return t
        }

        function test_columns() {
            var t = makeTable(1)
            t.devNum = 7
            compare(t.columnCount, 4)
            var expected = [["", 18], ["Dev(7)", 75], ["IP", 107], ["State", 76]]
            for (var i = 0; i < 4; ++i) {
                compare(t.getColumn(i).title, expected[i][0])
                compare(t.getColumn(i).width, expected[i][1])
                compare(t.getColumn(i).movable, false)
                compare(t.getColumn(i).resizable, false)
            }
        }

        function test_checkBoxesSelectRows() {
            var t = makeTable(3)
            var y1 = rowY(t, 1)
            mouseClick(t, 6, y1)
            compare(t.selection.count, 1)
            verify(t.selection.contains(1))
            verify(t.activeFocus)
            mouseClick(t, 6, rowY(t, 2))
            compare(t.selection.count, 2)
            mouseClick(t, 6, y1)
            compare(t.selection.count, 1)
            verify(t.selection.contains(2))

            // A click on the row itself selects nothing.
            mouseClick(t, 100, rowY(t, 0))
            compare(t.selection.count, 1)
            verify(!t.selection.contains(0))
        }

        function test_headerBox_data() {
            return [ { tag: "three rows", rows: 3 }, { tag: "empty", rows: 0 } ]
        }

        function test_headerBox(data) {
            var t = makeTable(data.rows)
            var box = Find.object(t, "allCheckBox")
            compare(box.x, 1)
            compare(box.y, 1)
            mouseClick(box)
            verify(box.checked)
            compare(t.selection.count, data.rows)
            mouseClick(box)
            compare(t.selection.count, 0)
        }

        function test_lampFollowsStatus() {
            var t = makeTable(1)
            var lamp = Find.object(t, "statusLamp")
            verify(lamp !== null)
            compare(lamp.width, 11)
            compare(lamp.border.color.toString(), "#808080")
            var steps = [["Processing", "#ffff00"], ["Disposing", "#ffff00"], ["Succeed", "#00ff00"],
                         ["Failed", "#ff0000"], ["Disposing", "#ff0000"], ["Standby", "#bdb76b"]]
            compare(lamp.color.toString(), "#bdb76b")
            for (var i = 0; i < steps.length; ++i) {
                rows.setProperty(0, "status", steps[i][0])
                compare(lamp.color.toString(), steps[i][1], steps[i][0])
            }
        }

        function test_lampWithoutKnownStatusIsWhite() {
            rows.append({ name: "Dev1", ip: "192.168.1.5", status: "Disposing" })
            var t = make("qrc:/components/DeviceTable.qml", { width: 295, height: 150, model: rows })
            waitForRendering(t)
            compare(Find.object(t, "statusLamp").color.toString(), "#ffffff")
        }

        // The lamp of row `row` among the cells the view shows now.
        function lampOf(table, row) {
            var found = []
            function walk(o) {
                var list = Find.kids(o)
                for (var i = 0; i < list.length; ++i) {
                    var c = list[i]
                    if (!c)
                        continue
                    if (c.objectName === "statusLamp" && c.parent && c.parent.parent
                            && c.parent.parent.styleData && c.parent.parent.styleData.row === row
                            && c.parent.parent.visible)
                        found.push(c)
                    walk(c)
                }
            }
            walk(table)
            compare(found.length, 1, "one lamp shown for row " + row)
            return found[0]
        }

        // The lamp's colour is the row's: the view re-creates cells when it
        // scrolls and when rows go, and "Disposing" keeps the colour before it.
        function test_lampKeptWhenCellsAreRecreated() {
            var t = makeTable(30)
            var statuses = [["Failed", "#ff0000"], ["Succeed", "#00ff00"], ["Processing", "#ffff00"]]
            for (var i = 0; i < statuses.length; ++i) {
                rows.setProperty(i, "status", statuses[i][0])
                rows.setProperty(i, "status", "Disposing")
            }
            compare(lampOf(t, 0).color.toString(), "#ff0000")

            // Far enough down that the first rows' cells are gone, and back.
            for (var n = 0; n < 100 && t.rowAt(6, 30) < 25; ++n)
                mouseWheel(t, t.width / 2, t.height / 2, 0, -120)
            verify(t.rowAt(6, 30) >= 25, "scrolled to the last rows")
            for (n = 0; n < 100 && t.rowAt(6, 30) !== 0; ++n)
                mouseWheel(t, t.width / 2, t.height / 2, 0, 120)
            compare(t.rowAt(6, 30), 0, "scrolled back to the first row")
            for (i = 0; i < statuses.length; ++i)
                compare(lampOf(t, i).color.toString(), statuses[i][1], "row " + i + " after scrolling")

            rows.remove(0)
            waitForRendering(t)
            compare(lampOf(t, 0).color.toString(), "#00ff00", "the former second row")
            compare(lampOf(t, 1).color.toString(), "#ffff00", "the former third row")
            compare(lampOf(t, 2).color.toString(), "#bdb76b")
        }

        function test_rowMenu() {
            var t = makeTable(2)
            var set = spy(t, "setDeviceParameter")
            var del = spy(t, "deleteDevice")
            compare(t.rowMenu.items[0].text, "Set")
            compare(t.rowMenu.items[1].text, "Del")
            t.rowMenu.items[0].trigger()
            t.rowMenu.items[1].trigger()
            compare(set.count, 1)
            compare(del.count, 1)

            t.deleteEnabled = false
            verify(!t.rowMenu.items[1].enabled)
            t.rowMenu.items[1].trigger()
            compare(del.count, 1)
        }

        // ---- SetDevDialog ----

        function makeDialog() {
            var d = make("qrc:/components/SetDevDialog.qml")
            compare(d.visible, false)
            compare(d.title, "Setting device parameters")
            return d
        }

        function test_fieldsCutAndTrimmed_data() {
            return [
                { tag: "long name", field: "nameEditText", text: "abcdefgh", result: "abcdef" },
                { tag: "spaces around", field: "nameEditText", text: "  ab  ", result: "ab" },
                { tag: "space inside", field: "nameEditText", text: "a b", result: "a b" },
                { tag: "cut, then trimmed", field: "nameEditText", text: "abcde fg", result: "abcde" },
                // Six characters, each emoji one of them (two UTF-16 units).
                { tag: "five letters and an emoji", field: "nameEditText", text: "abcde\ud83d\ude00",
                  result: "abcde\ud83d\ude00" },
                { tag: "four emoji", field: "nameEditText", text: "\ud83d\ude00\ud83d\ude01\ud83d\ude02\ud83d\ude03",
                  result: "\ud83d\ude00\ud83d\ude01\ud83d\ude02\ud83d\ude03" },
                { tag: "seven emoji", field: "nameEditText",
                  text: "\ud83d\ude00\ud83d\ude01\ud83d\ude02\ud83d\ude03\ud83d\ude04\ud83d\ude05\ud83d\ude06",
                  result: "\ud83d\ude00\ud83d\ude01\ud83d\ude02\ud83d\ude03\ud83d\ude04\ud83d\ude05" },
                { tag: "emoji as the seventh character", field: "nameEditText", text: "abcdef\ud83d\ude00",
                  result: "abcdef" },
                { tag: "address", field: "ipEditText", text: "192.168.1.20", result: "192.168.1.20" },
                { tag: "short address", field: "ipEditText", text: "10.0.0.5", result: "10.0.0.5" }
            ]
        }

        function test_fieldsCutAndTrimmed(data) {
            var d = makeDialog()
            d[data.field] = data.text
            compare(d[data.field], data.result)
        }

        // Typed and pasted as the operator does, with Ctrl+V in the field.
        function test_pastedNameKeepsWholeCharacters_data() {
            return [
                { tag: "five letters, then an emoji", typed: "abcde", pasted: "\ud83d\ude00",
                  result: "abcde\ud83d\ude00" },
                { tag: "four emoji", typed: "", pasted: "\ud83d\ude00\ud83d\ude01\ud83d\ude02\ud83d\ude03",
                  result: "\ud83d\ude00\ud83d\ude01\ud83d\ude02\ud83d\ude03" },
                { tag: "two emoji after five letters", typed: "abcde", pasted: "\ud83d\ude00\ud83d\ude01",
                  result: "abcde\ud83d\ude00" }
            ]
        }

        function test_pastedNameKeepsWholeCharacters(data) {
            var d = makeDialog()
            d.open()
            var win = d.contentItem.Window.window
            win.requestActivate()
            tryCompare(win, "active", true)
            var edit = Find.object(d.contentItem, "nameEdit")
            mouseClick(edit)
            tryCompare(edit, "activeFocus", true)
            d.nameEditText = ""
            for (var i = 0; i < data.typed.length; ++i)
                keyClick(data.typed[i])
            clipSource.text = data.pasted
            clipSource.selectAll()
            clipSource.copy()
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(d.nameEditText, data.result)
            compare(edit.cursorPosition, data.result.length)
        }

        function test_selectAllFlagSelectsName() {
            var d = makeDialog()
            d.open()
            d.nameEditText = "Dev12"
            var edit = Find.object(d.contentItem, "nameEdit")
            compare(edit.selectedText, "")
            d.selectAllFlag += 1
            compare(edit.selectedText, "Dev12")
            tryCompare(edit, "activeFocus", true)
        }

        function test_returnInEitherFieldIsOk() {
            var d = makeDialog()
            var ok = spy(d, "okClicked")
            d.open()
            // Keys go to the focus window: the dialog has a window of its own.
            var win = d.contentItem.Window.window
            win.requestActivate()
            tryCompare(win, "active", true)
            var fields = ["nameEdit", "ipEdit"]
            for (var i = 0; i < fields.length; ++i) {
                var edit = Find.object(d.contentItem, fields[i])
                mouseClick(edit)
                tryCompare(edit, "activeFocus", true)
                keyClick(i === 0 ? Qt.Key_Return : Qt.Key_Enter)
                compare(ok.count, i + 1, fields[i])
            }
        }

        function test_buttons() {
            var d = makeDialog()
            var ok = spy(d, "okClicked"), random = spy(d, "randomIpClicked"), test = spy(d, "testIpClicked")
            d.open()
            var c = d.contentItem
            tryCompare(c, "width", 520)
            tryCompare(c, "height", 130)
            mouseClick(Find.object(c, "randomIpBtn"))
            mouseClick(Find.object(c, "testIpBtn"))
            mouseClick(Find.object(c, "okBtn"))
            compare(random.count, 1)
            compare(test.count, 1)
            compare(ok.count, 1)

            d.okEnabled = false
            mouseClick(Find.object(c, "okBtn"))
            compare(ok.count, 1)

            compare(d.tipsVisible, false)
            mouseClick(Find.object(c, "cancelBtn"))
            compare(d.visible, false)
        }
    }
}
