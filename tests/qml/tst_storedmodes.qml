import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

// Stored modes and the two stored layout choices, on the real window and a
// real store file in the runner's working directory.
Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "StoredModes"
        when: windowShown

        property var win: null

        function obj(name) {
            var o = Find.object(win, name)
            // The name dialog's content is not among the window's items.
            var dialog = Find.object(win, "selfDefineMode").dialog
            if (o === null && dialog)
                o = Find.object(dialog.contentItem, name)
            verify(o !== null, "no object " + name)
            return o
        }

        // Opens the window on the store file and restores the stored
        // choices, as the window's start-up does.
        function boot(width) {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top, width ? { width: width } : {})
            verify(win !== null)
            var sqlite = obj("sqlite")
            sqlite.connectDb()
            sqlite.createDbTable()
            obj("channelCom").currentIndex = parseInt(sqlite.getArgument("channel"))
            obj("wallCom").currentIndex = parseInt(sqlite.getArgument("block"))
            obj("channelCom").showChannelCount()
            obj("selfDefineMode").fillModeList()
        }

        function shutDown() {
            if (win) {
                Find.close(win, "saveDialog")
                win.destroy()
                win = null
                // Let the old store go before the next window opens the file.
                wait(0)
            }
        }

        // Leaves the store empty for the next test: no modes, both settings 0.
        function cleanup() {
            if (win) {
                var sqlite = obj("sqlite")
                var sets = ["4ch", "9ch"]
                for (var s = 0; s < sets.length; ++s) {
                    for (var n = sqlite["readModeIndex" + sets[s]](); n > 0; --n)
                        sqlite["deleteMode" + sets[s]](sqlite["getModeInfoDb" + sets[s]]("name", 1))
                }
                sqlite.insertArgument("channel", "0")
                sqlite.insertArgument("block", "0")
            }
            shutDown()
        }

        function chx(n) { return obj("ch" + n + "Rect") }

        function names() {
            var model = obj("selfDefineMode").listModel
            var list = []
            for (var i = 0; i < model.count; ++i)
                list.push(model.get(i).text)
            return list
        }

        function geometry(count) {
            var list = []
            for (var n = 1; n <= count; ++n) {
                var ch = chx(n)
                list.push([ch.visible, ch.x, ch.y, ch.width, ch.height])
            }
            return list
        }

        function choose(index) {
            var mode = obj("selfDefineMode")
            mode.comboBox.currentIndex = index
            compare(mode.comboBox.currentIndex, index)
        }

        function changeChannelCount(index) {
            var com = obj("channelCom")
            com.currentIndex = index
            com.activated(index)
        }

        function saveAs(name) {
            var mode = obj("selfDefineMode")
            obj("saveBtn").clicked()
            compare(mode.dialog.visible, true)
            mode.editText = name
            obj("saveOkBtn").clicked()
        }

        function placeWindows(count) {
            // A layout no preset makes, window 2 hidden.
            for (var n = 1; n <= count; ++n) {
                var ch = chx(n)
                ch.visible = n !== 2
                if (n !== 2) {
                    ch.x = 10 + 20 * n
                    ch.y = 12 + 10 * n
                    ch.width = 100 + n + 0.25
                    ch.height = 60 + n
                }
            }
        }

        function test_saveApplyDeleteAcrossRestarts_data() {
            return [
                { tag: "4 channels", channel: 0, count: 4, set: "4ch" },
                { tag: "9 channels", channel: 1, count: 9, set: "9ch" },
            ]
        }

        function test_saveApplyDeleteAcrossRestarts(data) {
            boot()
            var sqlite = obj("sqlite")
            // A mode of the other count must not show up in this list.
            var other = data.set === "4ch" ? "9ch" : "4ch"
            var zeros = []
            for (var i = 0; i < (other === "4ch" ? 18 : 38); ++i)
                zeros.push(100)
            verify(sqlite["saveMode" + other].apply(sqlite, ["Elsewhere"].concat(zeros)))
            changeChannelCount(data.channel)

            placeWindows(data.count)
            var placed = geometry(data.count)
            compare(placed[1], [false, 4, 4, 0, 0])
            // Applying clamps hidden windows too, to the least size.
            placed[1] = [false, 4, 4, 8, 8]
            saveAs("Mine")
            var mode = obj("selfDefineMode")
            compare(mode.dialog.visible, false)
            compare(mode.tipsVisible, false)
            compare(names(), ["Default", "Mine"])
            compare(mode.comboBox.currentIndex, 0, "the saved mode does not become current")
            saveAs("Second")
            compare(names(), ["Default", "Mine", "Second"])

            // Back from the store, after a restart of the window.
            shutDown()
            boot()
            compare(obj("channelCom").currentIndex, data.channel)
            compare(names(), ["Default", "Mine", "Second"])
            var defaults = geometry(data.count)
            choose(1)
            compare(geometry(data.count), placed)
            obj("selfDefineMode").updateChx()
            compare(geometry(data.count), placed, "applying twice equals once")
            choose(0)
            compare(geometry(data.count), defaults, "Default shows the default layout")

            choose(1)
            obj("delBtn").clicked()
            compare(names(), ["Default", "Second"])
            compare(obj("selfDefineMode").comboBox.currentText, "Default")
            compare(geometry(data.count), defaults)
            compare(obj("sqlite")["readModeInfo" + data.set]("Mine"), "")

            shutDown()
            boot()
            compare(names(), ["Default", "Second"])
        }

        // Opening and closing the list applies the current entry again, even
        // when the operator picks nothing new.
        function test_reopeningTheListReapplies() {
            boot()
            placeWindows(4)
            saveAs("Mine")
            choose(1)
            var stored = geometry(4)
            chx(1).x = 300
            chx(3).visible = false
            var com = obj("selfDefineMode").comboBox
            mouseClick(com)
            compare(com.pressed, true)
            mouseClick(com)
            tryCompare(com, "pressed", false)
            compare(com.currentText, "Mine")
            compare(geometry(4), stored)
        }

        function test_modeFromAnotherPreviewIsRescaled() {
            boot(800)
            var disp = obj("displayRect")
            compare(disp.width, 450)
            compare(disp.height, 278)
            var sqlite = obj("sqlite")
            verify(sqlite.saveMode4ch("Big", 674, 404,
                                      4, 4, 333, 198, 337, 4, 333, 198,
                                      4, 202, 333, 198, 337, 202, 32, 198))
            obj("selfDefineMode").fillModeList()
            choose(1)
            var sx = 442 / 666, sy = 270 / 396
            var expected = [[true, 4, 4, 333 * sx, 198 * sy],
                            [true, 333 * sx + 4, 4, 333 * sx, 198 * sy],
                            [true, 4, 198 * sy + 4, 333 * sx, 198 * sy]]
            var got = geometry(4)
            for (var n = 0; n < 3; ++n) {
                compare(got[n][0], expected[n][0], "window " + (n + 1) + " shown")
                for (var k = 1; k < 5; ++k)
                    fuzzyCompare(got[n][k], expected[n][k], 1e-9, "window " + (n + 1) + " field " + k)
            }
            compare(chx(4).visible, false, "a window stored 32 wide is hidden")
            verify(chx(4).x >= 4 && chx(4).y >= 4, "and kept inside the layout area")
        }

        function test_refusedNames_data() {
            return [
                { tag: "empty", name: "", tips: "Cannot be saved to null！" },
                { tag: "Default", name: "Default", tips: "This pattern already exists！" },
                { tag: "existing", name: "Taken", tips: "This pattern already exists！" },
                { tag: "comma", name: "a,b", tips: "A name cannot contain \",\"！" },
            ]
        }

        function test_refusedNames(data) {
            boot()
            saveAs("Taken")
            var mode = obj("selfDefineMode")
            compare(names(), ["Default", "Taken"])
            saveAs(data.name)
            compare(mode.dialog.visible, true, "the dialog stays open")
            compare(mode.tipsVisible, true)
            compare(mode.tipsText, data.tips)
            compare(names(), ["Default", "Taken"])
            compare(obj("sqlite").readModeIndex4ch(), 1)

            // The hint goes with the next successful save; letter case counts.
            mode.editText = "default"
            obj("saveOkBtn").clicked()
            compare(mode.dialog.visible, false)
            compare(mode.tipsVisible, false)
            compare(names(), ["Default", "Taken", "default"])
        }

        function test_saveOpensWithCurrentName() {
            boot()
            var mode = obj("selfDefineMode")
            mode.tipsText = "old"
            mode.tipsVisible = true
            obj("saveBtn").clicked()
            compare(mode.dialog.visible, true)
            compare(mode.tipsVisible, false)
            compare(mode.editText, "Default")
            compare(obj("saveEdit").selectedText, "Default")
            // Enter in the field saves like "OK".
            mode.editText = "ByEnter"
            obj("saveEdit").accepted()
            compare(names(), ["Default", "ByEnter"])
        }

        function test_nameField_data() {
            return [
                { tag: "cut to 12", before: "", typed: "abcdefghijklmno", after: "abcdefghijkl" },
                { tag: "trailing blank", before: "ab", typed: "ab ", after: "ab" },
                { tag: "leading blank", before: "ab", typed: " ab", after: "ab" },
                { tag: "inner blank", before: "ab", typed: "a b", after: "a b" },
                { tag: "cut, then trimmed", before: "", typed: " abcdefghijklm", after: "abcdefghijk" },
                // An emoji is one character of the twelve (two UTF-16 units).
                { tag: "eleven letters and an emoji", before: "", typed: "abcdefghijk\ud83d\ude00",
                  after: "abcdefghijk\ud83d\ude00" },
                { tag: "emoji as the thirteenth character", before: "", typed: "abcdefghijkl\ud83d\ude00",
                  after: "abcdefghijkl" },
            ]
        }

        function test_nameField(data) {
            boot()
            var mode = obj("selfDefineMode")
            obj("saveBtn").clicked()
            mode.editText = data.before
            mode.editText = data.typed
            compare(mode.editText, data.after)
            verify(obj("saveEdit").cursorPosition <= data.after.length)
        }

        function test_deletingDefaultOnlyWarns() {
            boot()
            saveAs("Kept")
            obj("delBtn").clicked()
            var del = obj("delDialog")
            compare(del.title, "Warning")
            compare(del.text, "Default mode cannot be deleted！")
            compare(del.visible, true)
            compare(names(), ["Default", "Kept"])
            compare(obj("sqlite").readModeIndex4ch(), 1)
            del.close()
        }

        function test_saveTheStoreRefusesIsNotListed() {
            // A window whose store has gone: a second store object takes the
            // one connection over and closes it as it goes, so every save fails.
            var c = Qt.createComponent("qrc:///main.qml")
            win = c.createObject(top)
            var other = Qt.createQmlObject("import user.SqliteDb 1.0; SqliteDb {}", top)
            other.connectDb()
            other.destroy()
            wait(0)
            var mode = obj("selfDefineMode")
            mode.fillModeList()
            compare(names(), ["Default"])
            saveAs("Lost")
            compare(mode.dialog.visible, true)
            compare(mode.tipsVisible, true)
            compare(mode.tipsText, "Save failed！ the store file is not open")
            compare(names(), ["Default"])
            mode.dialog.close()

            // A listed mode that the store cannot delete stays listed, and
            // the warning says why.
            mode.listModel.append({ text: "Kept" })
            mode.comboBox.currentIndex = 1
            obj("delBtn").clicked()
            var tips = obj("tipsDialog")
            compare(tips.visible, true)
            compare(tips.informativeText, "Delete failed！ the store file is not open")
            tips.close()
            compare(names(), ["Default", "Kept"])
        }

        function test_channelCountIsStoredOnlyWhenChosen() {
            boot()
            var sqlite = obj("sqlite")
            verify(sqlite.saveMode4ch("Four", 674, 404, 4, 4, 100, 100, 4, 4, 100, 100,
                                      4, 4, 100, 100, 4, 4, 100, 100))
            var nine = ["Nine", 674, 404]
            for (var i = 0; i < 36; ++i)
                nine.push(50)
            verify(sqlite.saveMode9ch.apply(sqlite, nine))

            changeChannelCount(1)
            compare(sqlite.getArgument("channel"), "1")
            compare(names(), ["Default", "Nine"])
            compare(obj("tipsRect").visible, true)
            verify(Find.byText(obj("tipsRect"), "9picture mode") !== null)
            // The 3 x 3 split on the preview 674 x 404.
            var cols = [[4, 223], [227, 223], [450, 220]], rows = [4, 136, 268]
            for (var n = 1; n <= 9; ++n) {
                var ch = chx(n)
                compare(ch.visible, true)
                compare([ch.x, ch.y, ch.width, ch.height],
                        [cols[(n - 1) % 3][0], rows[Math.floor((n - 1) / 3)],
                         cols[(n - 1) % 3][1], 132], "window " + n)
            }

            changeChannelCount(0)
            compare(sqlite.getArgument("channel"), "0")
            compare(names(), ["Default", "Four"])
            verify(Find.byText(obj("tipsRect"), "4picture mode") !== null)
            for (n = 5; n <= 9; ++n)
                compare(chx(n).visible, false, "window " + n)

            // Setting the choice the way start-up does writes nothing.
            var com = obj("channelCom")
            com.currentIndex = 1
            com.showChannelCount()
            obj("selfDefineMode").fillModeList()
            compare(sqlite.getArgument("channel"), "0")
            compare(names(), ["Default", "Nine"])
        }

        // Both counts hold stored modes. After each change by the operator the
        // list holds exactly the new count's modes, and applying and deleting
        // an entry act on that count's store.
        function test_channelCountChangeListsTheNewCountsModes_data() {
            return [ { tag: "keys", how: "keys" }, { tag: "pointer", how: "pointer" } ]
        }

        function test_channelCountChangeListsTheNewCountsModes(data) {
            boot()
            var sqlite = obj("sqlite")
            verify(sqlite.saveMode4ch("Four", 674, 404, 4, 4, 100, 100, 120, 4, 100, 100,
                                      4, 120, 100, 100, 120, 120, 100, 100))
            var nine = ["Nine", 674, 404]
            for (var i = 0; i < 9; ++i)
                nine.push(4 + 60 * (i % 3), 4 + 60 * Math.floor(i / 3), 50, 50)
            verify(sqlite.saveMode9ch.apply(sqlite, nine))
            verify(sqlite.saveMode9ch.apply(sqlite, ["Nine2"].concat(nine.slice(1))))
            obj("selfDefineMode").fillModeList()
            compare(names(), ["Default", "Four"])
            var com = obj("channelCom")
            var list = obj("selfDefineMode").comboBox

            Find.pick(this, com, 1, data.how)
            compare(sqlite.getArgument("channel"), "1")
            compare(names(), ["Default", "Nine", "Nine2"])
            Find.pick(this, list, 1, data.how)
            for (var n = 1; n <= 9; ++n) {
                var ch = chx(n)
                compare([ch.visible, ch.x, ch.y, ch.width, ch.height],
                        [true, 4 + 60 * ((n - 1) % 3), 4 + 60 * Math.floor((n - 1) / 3), 50, 50],
                        "window " + n)
            }
            obj("delBtn").clicked()
            compare(names(), ["Default", "Nine2"])
            compare(sqlite.readModeInfo9ch("Nine"), "")
            compare([sqlite.readModeIndex4ch(), sqlite.readModeIndex9ch()], [1, 1])

            Find.pick(this, com, 0, data.how)
            compare(sqlite.getArgument("channel"), "0")
            compare(names(), ["Default", "Four"])
            Find.pick(this, list, 1, data.how)
            compare([chx(2).visible, chx(2).x, chx(2).y], [true, 120, 4])
            compare(chx(5).visible, false)
            obj("delBtn").clicked()
            compare(names(), ["Default"])
            compare([sqlite.readModeIndex4ch(), sqlite.readModeIndex9ch()], [0, 1])

            Find.pick(this, com, 1, data.how)
            compare(names(), ["Default", "Nine2"])
        }

        function test_wallGridByTheControl_data() {
            return [ { tag: "keys", how: "keys" }, { tag: "pointer", how: "pointer" } ]
        }

        function test_wallGridByTheControl(data) {
            boot()
            var wall = obj("wallCom")
            Find.pick(this, wall, 1, data.how)
            compare([obj("rectGrid").blockNum, chx(1).blockNum, chx(9).blockNum], [16, 16, 16])
            compare(obj("sqlite").getArgument("block"), "1")
            Find.pick(this, wall, 0, data.how)
            compare([obj("rectGrid").blockNum, chx(1).blockNum], [9, 9])
            compare(obj("sqlite").getArgument("block"), "0")
        }

        function test_wallGridIsStoredOnlyWhenChosen() {
            boot()
            var sqlite = obj("sqlite")
            var wall = obj("wallCom")
            var grid = obj("rectGrid")
            compare(grid.blockNum, 9)
            wall.currentIndex = 1
            wall.activated(1)
            compare(grid.blockNum, 16)
            compare(chx(1).blockNum, 16)
            compare(sqlite.getArgument("block"), "1")

            shutDown()
            boot()
            compare(obj("wallCom").currentIndex, 1)
            compare(obj("rectGrid").blockNum, 16)

            // Set as start-up sets it: the grid follows, the store keeps "1".
            obj("wallCom").currentIndex = 0
            compare(obj("rectGrid").blockNum, 9)
            compare(obj("sqlite").getArgument("block"), "1")
        }
    }
}
