import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "MainWindow"
        when: windowShown

        property var win: null

        function init() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
        }

        function cleanup() {
            win.destroy()
            win = null
        }

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function checkCentredOnPreview(item, w, h) {
            var d = obj("displayRect")
            fuzzyCompare(item.width, w, 0.01, item.objectName + " width")
            fuzzyCompare(item.height, h, 0.01, item.objectName + " height")
            fuzzyCompare(item.x + item.width / 2, d.x + d.width / 2, 0.5, item.objectName + " centre x")
            fuzzyCompare(item.y + item.height / 2, d.y + d.height / 2, 0.5, item.objectName + " centre y")
            compare(item.z, 20, item.objectName + " z")
        }

        function test_initialState() {
            compare(win.width, 1024)
            compare(win.height, 768)
            var expected = {
                gScaleWidth: 0, gScaleHeight: 0, gSettingFlag: 0, gSetScenseFlag: 0,
                gDevNum: 0, gMacAddr: "", gOldDevName: "", gScenceFlag: 1,
                gDevTabCurrentRow: 0, gReadWriteFlag: 0, gReadTimes: 0, gSetNum: 0,
                gSetCnt: 0, gBorderEn: 0
            }
            for (var p in expected)
                compare(win[p], expected[p], p)
            var zeros4 = [], zeros9 = []
            for (var i = 0; i < 16; ++i) zeros4.push("0")
            for (i = 0; i < 36; ++i) zeros9.push("0")
            for (var s = 1; s <= 4; ++s) {
                compare(win["g4chCoordScence" + s], zeros4.concat(["3", "0", "0"]).join(","))
                compare(win["g9chCoordScence" + s], zeros9.concat(["3", "0", "0"]).join(","))
            }

            compare(obj("ipItems").count, 1)
            compare(obj("ipItems").get(0).text, "[No Network Adapter]")
            // The run's namespace has no address; its serial ports are the
            // machine's: the placeholder or the ports listed at start-up.
            var firstPort = obj("spItems").get(0).text
            verify(firstPort === "[No serial port]" || /^\S+  115200Baud$/.test(firstPort), firstPort)
            compare(obj("ipCom").currentText, "[No Network Adapter]")
            compare(obj("spCom").currentText, firstPort)
            compare(obj("spBtn").text, "Open")
            compare(obj("ipListModel").count, 0)

            var link = obj("linkTab")
            compare(link.count, 2)
            compare(link.currentIndex, 0)
            compare(link.getTab(0).title, "Network")
            compare(link.getTab(1).title, "RS232")
            compare(link.getTab(0), obj("netTab"))

            compare(obj("channelCom").model, ["4 pictures", "9 pictures"])
            compare(obj("channelCom").currentIndex, 0)
            compare(obj("wallCom").model, ["3 X 3 ", "4 X 4 "])
            compare(obj("rectGrid").blockNum, 9)
            compare(obj("resolutionCom").model,
                    ["1920 x 1080 @60Hz", "1920 x 1080 @50Hz", "1920 x 1080 @30Hz", "1280 x 720  @60Hz"])
            compare(obj("resolutionCom").currentIndex, 0)
            compare(obj("switchBorder").checked, false)
            compare(obj("playText").text, "Auto Switch")
            compare(obj("playTimeEdit").text, "1")
            compare(obj("selfBtn4ch").visible, true)
            // The nine-channel presets are made only once nine channels are chosen.
            compare(Find.object(win, "selfBtn9ch"), null)

            compare(obj("helpInfo").visible, false)
            // The notice shows the channel count restored at start-up.
            compare(obj("tipsRect").visible, true)
            // Messages are made when first shown: none is made, so none
            // shows and none would quit.
            compare(Find.object(win, "tipsDialog"), null)
            compare(obj("busy").running, false)
            compare(obj("manyDevTimer").running, false)
            for (var n = 1; n <= 9; ++n)
                compare(obj("ch" + n + "Rect").chxNum, n)
        }

        // The dialogs module loads with the first dialog, not with the window
        // (this runner links the widgets library itself, so only the module's
        // own plugin tells).
        function test_dialogsLoadOnFirstUse() {
            var plugin = "libdialogplugin.so"
            compare(testProcess.libraryLoaded(plugin), false, "dialogs module at start")
            mouseClick(obj("setAllBtn"))
            tryVerify(function () { return Find.shown(win, "setAllDialog") }, 2000)
            compare(testProcess.libraryLoaded(plugin), true, "dialogs module with a dialog")
            obj("setAllDialog").close()
        }

        function test_geometry_data() {
            return [
                { tag: "800x600", width: 800, height: 600, pw: 450, ph: 278 },
                { tag: "1024x768", width: 1024, height: 768, pw: 674, ph: 404 },
                { tag: "2400x1400", width: 2400, height: 1400, pw: 2050, ph: 1178 },
            ]
        }

        function test_geometry(data) {
            win.width = data.width
            win.height = data.height

            var d = obj("displayRect")
            compare(d.x, 342)
            compare(d.x + d.width, data.width - 8)
            compare(d.y, 8)
            compare(d.width, data.pw)
            compare(d.height, data.ph)
            compare(d.clip, true)
            compare(d.border.width, 8)
            compare(obj("rectGrid").width, data.pw)
            compare(obj("rectGrid").height, data.ph)
            compare(obj("ch1Rect").dragMaxX, data.pw - 8)
            compare(obj("ch9Rect").dragMaxY, data.ph - 8)

            // The left column neither moves nor scales with the window.
            var groups = [
                ["imagesGrp", 8, 0, 158, 53], ["wallGrp", 183, 0, 86, 53],
                ["linkGrp", 8, 52, 320, 82], ["deviceGrp", 8, 133, 320, 130],
                ["modeGrp", 8, 265, 320, 168], ["sceneGrp", 0, 430, 320, 158],
                ["customGrp", 8, 588, 320, 83], ["resoGrp", 8, 671, 320, 52],
            ]
            for (var i = 0; i < groups.length; ++i) {
                var g = obj(groups[i][0])
                compare([g.x, g.y, g.width, g.height], groups[i].slice(1), groups[i][0])
            }
            var help = obj("helpBtn")
            compare([help.x, help.y, help.width, help.z], [278, 22, 40, 2])

            checkCentredOnPreview(obj("helpInfo"), 500, 270)
            checkCentredOnPreview(obj("busy"), data.pw * 3 / 7, data.ph * 3 / 7)
            checkCentredOnPreview(obj("tipsRect"), data.pw * 3 / 7, data.ph * 3 / 7)

            var rows = [obj("dragChx4ch"), obj("dragChx9ch")]
            for (i = 0; i < rows.length; ++i) {
                compare(rows[i].xCoord, d.x)
                compare(rows[i].yCoord, 8 + data.ph + 20)
            }
        }

        function test_leftColumnLayout() {
            var read = obj("readBackBtn")
            var content = read.parent
            var sw = obj("switchBorder"), border = obj("borderTxt")
            var setAll = obj("setAllBtn"), preview = obj("previewBtn")
            var play = obj("playBtn"), cycle = obj("playTxt"), box = obj("playCheckBox")
            var edit = obj("playTimeEdit"), sec = obj("playSecondTxt"), label = obj("playText")

            for (var k = 0; k < 4; ++k) {
                var s = obj("sceneBtn" + (k + 1))
                compare(s.text, "S" + (k + 1))
                compare(s.width, 60)
                compare(s.mapToItem(content, 0, 0).x, 8 + k * 78)
            }
            compare([border.x, border.y, border.text, border.font.bold], [8, 42, "Border", true])
            compare(sw.x, border.x + border.width + 4)
            compare(sw.y, 34)
            compare(sw.y + sw.height, read.y + read.height)
            compare([read.x, read.y, read.width], [sw.x + sw.width + 8, sw.y, 80])
            compare([setAll.x, setAll.y, setAll.width], [8, read.y + read.height + 8, (content.width - 14) / 2])
            compare(preview.x, read.x + read.width + 15)
            compare(preview.x + preview.width, content.width - 8)
            compare(preview.y, read.y)
            compare(preview.y + preview.height, setAll.y + setAll.height)

            compare(play.y, setAll.y + setAll.height + 8)
            compare(play.x + play.width, content.width - 8)
            compare([cycle.x, cycle.y, cycle.text], [1, play.y + 6, "Cycle:"])
            compare([box.x, box.y, box.text], [cycle.x + cycle.width + 1, play.y + 6, "Interval"])
            compare([edit.x, edit.y, edit.width, edit.height, edit.maximumLength],
                    [box.x + box.width + 4, play.y, 25, 26, 3])
            compare([sec.x, sec.y, sec.text], [edit.x + edit.width + 4, play.y + 6, "Sec"])
            compare(play.x, sec.x + sec.width + 4)
            compare([label.x, label.y], [6, 6])

            var reso = obj("resolutionCom"), resoBtn = obj("resoBtn")
            compare([reso.x, reso.width], [8, reso.parent.width / 2 + 26])
            compare(resoBtn.x, reso.x + reso.width + 8)
            compare(resoBtn.x + resoBtn.width, reso.parent.width - 8)
            compare(resoBtn.text, "Set")

            compare(obj("ipCom").width, 225)
            var spCom = obj("spCom"), spBtn = obj("spBtn")
            compare(spCom.width, 205)
            compare(spBtn.x, spCom.x + spCom.width + 8)

            var table = obj("deviceTable")
            compare([table.width, table.height], [295, 70])
            compare(table.y - obj("searchBar").y, 32)
        }

        function test_intervalField_data() {
            return [
                { tag: "1", text: "1", ok: true },
                { tag: "99", text: "99", ok: true },
                { tag: "199", text: "199", ok: true },
                { tag: "255", text: "255", ok: true },
                { tag: "0", text: "0", ok: false },
                { tag: "256", text: "256", ok: false },
                { tag: "leading zero", text: "01", ok: false },
                { tag: "empty", text: "", ok: false },
            ]
        }

        function test_intervalField(data) {
            var edit = obj("playTimeEdit")
            edit.text = data.text
            compare(edit.acceptableInput, data.ok)
        }

        function test_idleRule_data() {
            return [
                { tag: "idle", flag: 0, batch: false },
                { tag: "single command", flag: 1, batch: false },
                { tag: "batch run", flag: 0, batch: true },
                { tag: "both", flag: 1, batch: true },
            ]
        }

        function test_idleRule(data) {
            var timer = obj("manyDevTimer")
            win.gSettingFlag = data.flag
            if (data.batch)
                timer.start()
            var idle = data.flag === 0 && !data.batch

            var gated = ["helpBtn", "channelCom", "switchBorder", "readBackBtn", "setAllBtn",
                         "previewBtn", "playBtn", "resoBtn"]
            for (var i = 0; i < gated.length; ++i)
                compare(obj(gated[i]).enabled, idle, gated[i])
            compare(obj("busy").running, !idle)

            var free = ["sceneBtn1", "sceneBtn4", "wallCom", "linkTab", "ipCom", "spCom",
                        "deviceTable", "searchBar", "selfBtn4ch", "selfDefineMode",
                        "resolutionCom", "playCheckBox", "playTimeEdit", "displayRect",
                        "dragChx4ch"]
            for (i = 0; i < free.length; ++i)
                compare(obj(free[i]).enabled, true, free[i])

            // Back to idle once both conditions end.
            timer.stop()
            win.gSettingFlag = 0
            compare(obj("previewBtn").enabled, true)
            compare(obj("busy").running, false)
        }

        function test_helpButtonShowsPanel() {
            var help = obj("helpBtn"), panel = obj("helpInfo")
            mouseClick(help)
            compare(panel.visible, true)
            mouseClick(Find.byText(panel, "Quit"))
            compare(panel.visible, false)
            compare(win.visible, true)
        }

        function test_channelCountPicksPresetBox() {
            obj("channelCom").currentIndex = 1
            compare(obj("selfBtn4ch").visible, false)
            compare(obj("selfBtn9ch").visible, true)
            compare(obj("dragChx9ch").z > 0, true)
            compare(obj("dragChx4ch").z < 0, true)
            compare(obj("ch2Rect").channelFlag, 1)
            // Back to four: the nine-channel presets, once made, hide again.
            var nine = obj("selfBtn9ch")
            obj("channelCom").currentIndex = 0
            compare(obj("selfBtn4ch").visible, true)
            compare(nine.visible, false)
            compare(obj("selfBtn9ch"), nine)
        }

        function test_noticeFontFollowsWindow_data() {
            return [ { tag: "800", width: 800, size: 20 }, { tag: "1024", width: 1024, size: 25.6 } ]
        }

        function test_noticeFontFollowsWindow(data) {
            win.width = data.width
            var notice = obj("tipsRect")
            var text = null
            for (var i = 0; i < notice.children.length; ++i)
                if (notice.children[i].textFormat !== undefined)
                    text = notice.children[i]
            verify(text !== null)
            fuzzyCompare(text.font.pointSize, data.size, 0.01)
        }
    }
}
