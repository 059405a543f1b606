import QtQuick 2.4
import QtQuick.Dialogs 1.2
import QtTest 1.2
import "find.js" as Find

Item {
    id: top
    width: 1024
    height: 768

    // Stands for whatever lies below a notice; it counts the clicks it gets.
    MouseArea {
        id: below
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    SignalSpy { id: quitSpy; target: testEngine; signalName: "quit" }
    SignalSpy { id: belowSpy; target: below; signalName: "clicked" }

    TestCase {
        name: "Notices"
        when: windowShown

        property var made: []

        function make(name, props) {
            var c = Qt.createComponent("qrc:/components/" + name + ".qml")
            compare(c.status, Component.Ready, c.errorString())
            var o = c.createObject(top, props || {})
            verify(o !== null)
            made.push(o)
            return o
        }

        function init() {
            quitSpy.clear()
            belowSpy.clear()
        }

        function cleanup() {
            for (var i = 0; i < made.length; ++i)
                made[i].destroy()
            made = []
        }

        function textChild(item) {
            for (var i = 0; i < item.children.length; ++i)
                if (item.children[i].textFormat !== undefined)
                    return item.children[i]
            return null
        }

        // ---- TipsDialog ----------------------------------------------------

        function test_dialogKinds_data() {
            return [
                { tag: "warning", type: "warning", title: "Warning", icon: StandardIcon.Warning, quit: 0 },
                { tag: "info", type: "info", title: "Hint", icon: StandardIcon.Information, quit: 0 },
                { tag: "error", type: "error", title: "Error", icon: StandardIcon.Critical, quit: 0 },
                { tag: "quit", type: "quit", title: "Quit", icon: StandardIcon.Critical, quit: 1 },
            ]
        }

        function test_dialogKinds(data) {
            var d = make("TipsDialog")
            compare(d.visible, false)
            compare(d.standardButtons, StandardButton.Ok)
            d.tips(data.type, "Select at least one device")
            compare(d.visible, true)
            compare(d.title, data.title)
            compare(d.icon, data.icon)
            compare(d.isQuit, data.quit)
            compare(d.text, "")
            compare(d.informativeText, "Select at least one device")
            d.close()
        }

        function test_unknownKindKeepsTheLast() {
            var d = make("TipsDialog")
            d.tips("quit", "first")
            d.tips("other", "second")
            compare(d.title, "Quit")
            compare(d.icon, StandardIcon.Critical)
            compare(d.isQuit, 1)
            compare(d.informativeText, "second")
            d.close()
        }

        // OK of a quit notice asks the engine to quit; every other way of
        // closing, or OK after a later notice of another kind, does not.
        function test_dialogQuit_data() {
            return [
                { tag: "quit, OK", kinds: ["quit"], close: "ok", quits: 1 },
                { tag: "quit twice, one OK", kinds: ["quit", "quit"], close: "ok", quits: 1 },
                { tag: "quit, rejected", kinds: ["quit"], close: "reject", quits: 0 },
                { tag: "quit, closed", kinds: ["quit"], close: "close", quits: 0 },
                { tag: "quit, hidden", kinds: ["quit"], close: "hide", quits: 0 },
                { tag: "quit then warning, OK", kinds: ["quit", "warning"], close: "ok", quits: 0 },
                { tag: "error, OK", kinds: ["error"], close: "ok", quits: 0 },
                { tag: "warning then quit, OK", kinds: ["warning", "quit"], close: "ok", quits: 1 },
            ]
        }

        function test_dialogQuit(data) {
            var d = make("TipsDialog")
            for (var i = 0; i < data.kinds.length; ++i)
                d.tips(data.kinds[i], "Bind port failed!\n please reopen the software！")
            if (data.close === "ok")
                d.click(StandardButton.Ok)
            else if (data.close === "reject")
                d.reject()
            else if (data.close === "close")
                d.close()
            else
                d.visible = false
            compare(d.visible, false)
            wait(0)
            compare(quitSpy.count, data.quits)
        }

        // ---- TipsRect ------------------------------------------------------

        function test_noticeHidesAfter1200ms() {
            var n = make("TipsRect", { width: 300, height: 170 })
            compare(n.visible, false)
            var start = Date.now()
            n.tips("Locate Device")
            compare(n.visible, true)
            compare(textChild(n).text, "Locate Device")
            tryCompare(n, "visible", false, 3000)
            var shown = Date.now() - start
            verify(shown >= 1200 && shown < 1900, "shown for " + shown + " ms")

            // A later notice gets its full time again.
            start = Date.now()
            n.tips("4picture mode")
            compare(n.visible, true)
            tryCompare(n, "visible", false, 3000)
            shown = Date.now() - start
            verify(shown >= 1200 && shown < 1900, "second notice shown for " + shown + " ms")
        }

        function test_secondNoticeKeepsTheDeadline() {
            var n = make("TipsRect", { width: 300, height: 170 })
            var start = Date.now()
            n.tips("SCENE\n\tSucceed")
            wait(600)
            compare(n.visible, true)
            n.tips("Volume Set\n\tSucceed")
            compare(textChild(n).text, "Volume Set\n\tSucceed")
            tryCompare(n, "visible", false, 3000)
            var shown = Date.now() - start
            // A restarted timer would keep it up for at least 1800 ms.
            verify(shown >= 1200 && shown < 1800, "shown for " + shown + " ms")
        }

        function test_noticeShowsMarkupAsText() {
            var n = make("TipsRect", { width: 300, height: 170 })
            n.tips("<b>v1</b>")
            var t = textChild(n)
            compare(t.textFormat, Text.PlainText)
            compare(t.text, "<b>v1</b>")
            compare(t.color, "#ffffff")
            compare(n.color, "#000000")
        }

        // ---- clicks never pass through a notice or the help panel ----------

        function test_clicksStopAtOverlay_data() {
            return [ { tag: "TipsRect", name: "TipsRect" }, { tag: "HelpInfo", name: "HelpInfo" } ]
        }

        function test_clicksStopAtOverlay(data) {
            var o = make(data.name, { x: 100, y: 100, width: 500, height: 270, z: 20 })
            o.visible = true
            mouseClick(o, 250, 130, Qt.LeftButton)
            mouseClick(o, 250, 130, Qt.RightButton)
            compare(belowSpy.count, 0)
            o.visible = false
            mouseClick(top, 350, 230)
            compare(belowSpy.count, 1)
        }

        // ---- HelpInfo ------------------------------------------------------

        function test_helpPanelContent() {
            var h = make("HelpInfo", { width: 500, height: 270 })
            compare(h.visible, false)
            compare(h.color, "#d3d3d3")
            compare(h.border.width, 4)
            compare(h.tipsVisible, false)
            var product = Find.byText(h, "Quorbalent Control Software(V0109)")
            verify(product !== null)
            compare(product.font.pointSize, 10)
            compare(product.x, 16)
            compare(product.y + product.height, 270 - 55)

            var logo = null
            for (var i = 0; i < h.children.length; ++i)
                if (h.children[i].source !== undefined)
                    logo = h.children[i]
            verify(logo !== null)
            // Read the first time the panel shows, and kept after.
            compare(logo.source.toString(), "")
            h.visible = true
            h.visible = false
            compare(logo.source.toString().slice(-11), "no_logo.png")
            tryCompare(logo, "status", Image.Ready)
            compare([logo.x, logo.y, logo.width, logo.height], [18, 4, 464, 186])

            var read = Find.byText(h, "Read Version"), quit = Find.byText(h, "Quit")
            verify(read !== null && quit !== null)
            var r = read.mapToItem(h, 0, 0), q = quit.mapToItem(h, 0, 0)
            compare(r.x, 12)
            compare(r.y + read.height, 270 - 12)
            compare(q.x, r.x + read.width + 8)
        }

        function test_helpPanelButtons_data() {
            return [
                { tag: "Read Version", button: "Read Version", reads: 1, panel: true },
                { tag: "Quit", button: "Quit", reads: 0, panel: false },
            ]
        }

        function test_helpPanelButtons(data) {
            var h = make("HelpInfo", { width: 500, height: 270 })
            var spy = Qt.createQmlObject('import QtTest 1.2; SignalSpy { signalName: "readVersion" }', h)
            spy.target = h
            h.visible = true
            h.tipsTxt = "V1.0"
            h.tipsVisible = true
            mouseClick(Find.byText(h, data.button))
            compare(spy.count, data.reads)
            compare(h.tipsVisible, false)
            compare(h.visible, data.panel)
            compare(quitSpy.count, 0)
        }

        function test_versionLineIsPlainText() {
            var h = make("HelpInfo", { width: 500, height: 270 })
            h.tipsTxt = "<img src=x>V2"
            var line = Find.byText(h, "<img src=x>V2")
            verify(line !== null)
            compare(line.textFormat, Text.PlainText)
            compare(line.x, 16)
            compare(line.y, 0)
        }
    }
}
