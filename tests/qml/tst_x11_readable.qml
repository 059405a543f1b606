import QtQuick 2.4
import QtTest 1.2
import QtQuick.Window 2.2
import "find.js" as Find

// What the window shows fits the room it is given, measured with the
// desktop's own fonts: every fixed-size text with the longest text it can
// show, the table's lamps and boxes, the channel label of a narrow window,
// and the greyed look of disabled parts. Where a text could be cut, the
// drawn pixels are compared with the same text drawn with room to spare.
Item {
    id: top
    width: 1024
    height: 768

    ListModel { id: rows }
    SystemPalette { id: disabledPalette; colorGroup: SystemPalette.Disabled }

    TestCase {
        name: "Readable"
        when: windowShown

        function cleanup() {
            rows.clear()
        }

        function make(url, props, parentItem) {
            var c = Qt.createComponent(url)
            compare(c.status, Component.Ready, c.errorString())
            var o = createTemporaryObject(c, parentItem || top, props || {})
            verify(o !== null)
            return o
        }

        function fillRows(n) {
            for (var i = 0; i < n; ++i)
                rows.append({ name: "Dev" + (i + 1), ip: "192.168.1." + (101 + i), status: "Standby" })
        }

        // As in the window: 295 x 70 with more rows than it shows, so the
        // vertical scroll bar takes its room.
        function makeTable() {
            fillRows(5)
            var t = make("qrc:/components/DeviceTable.qml", { width: 295, height: 70, model: rows })
            waitForRendering(t)
            verify(t.viewport.width < t.width - 10, "the scroll bar shows")
            return t
        }

        function column(t, name) {
            for (var i = 0; i < t.columnCount; ++i)
                if (t.getColumn(i).objectName === name)
                    return i
            fail("no column " + name)
        }

        // Left edge of a column in the rows' coordinates.
        function columnLeft(t, index) {
            var x = 0
            for (var i = 0; i < index; ++i)
                x += t.getColumn(i).width
            return x
        }

        function textIn(item, text) {
            var found = Find.byText(item, text)
            verify(found !== null, "no text \"" + text + "\"")
            return found
        }

        // Room right of an item's left edge inside its delegate cell.
        function checkFitsCell(label, what) {
            var room = label.parent.width - label.x
            verify(label.implicitWidth <= room,
                   what + ": " + label.implicitWidth + " px in " + room + " px")
        }

        function test_tableCellFits_data() {
            return [
                { tag: "name", role: "name", text: "Dev254" },
                { tag: "widest name", role: "name", text: "MWMWMW" },
                { tag: "address", role: "ip", text: "255.255.255.255" }
            ]
        }

        function test_tableCellFits(data) {
            var t = makeTable()
            rows.setProperty(0, data.role, data.text)
            var label = textIn(t, data.role === "name" ? " " + data.text : data.text)
            checkFitsCell(label, data.tag)
        }

        function test_tableHeaderFits() {
            var t = makeTable()
            t.devNum = 254
            var titles = ["Dev(254)", "IP", "State"]
            for (var i = 0; i < titles.length; ++i) {
                var label = textIn(t.__listView.headerItem, titles[i])
                verify(label.implicitWidth <= label.width, titles[i] + ": " + label.implicitWidth + " in " + label.width)
            }
            // The columns share the room left of the scroll bar.
            var total = columnLeft(t, t.columnCount)
            verify(total <= t.viewport.width, total + " px of columns in " + t.viewport.width)
        }

        function test_statusAndLampFit_data() {
            return [
                { tag: "Standby" }, { tag: "Processing" }, { tag: "Disposing" },
                { tag: "Succeed" }, { tag: "Failed" }
            ]
        }

        function test_statusAndLampFit(data) {
            var t = makeTable()
            rows.setProperty(0, "status", data.tag)
            var label = textIn(t, data.tag)
            var lamp = null
            var kids = label.parent.children
            for (var i = 0; i < kids.length; ++i)
                if (kids[i].objectName === "statusLamp")
                    lamp = kids[i]
            verify(lamp !== null)
            var state = t.getColumn(column(t, "stateColumn"))
            verify(lamp.x + lamp.width <= state.width,
                   "lamp ends at " + (lamp.x + lamp.width) + " in a column " + state.width + " wide")
            compare(label.parent.width, state.width)
            var right = lamp.mapToItem(t.viewport, lamp.width, 0).x
            verify(right <= t.viewport.width, "lamp ends at " + right + ", the scroll bar begins at " + t.viewport.width)
        }

        function test_checkBoxesWhole() {
            var t = makeTable()
            var box = Find.object(t, "rowCheckBox")
            verify(box !== null)
            var checkWidth = t.getColumn(column(t, "checkColumn")).width
            // The box is square, as high as the control.
            verify(box.x >= 0 && box.x + box.height <= checkWidth, "box " + box.height + " in " + checkWidth)
            var all = Find.object(t, "allCheckBox")
            // The header's box lies over the check column's header cell, which
            // starts after the frame.
            verify(all.x + all.height <= 1 + checkWidth, "header box " + all.height + " in " + checkWidth)
        }

        // The first row lies whole below the header.
        function checkFirstRowWhole(t) {
            var header = t.__listView.headerItem.height
            tryVerify(function() { return t.__listView.contentY === t.__listView.originY }, 1000,
                      "view at its top: " + t.__listView.contentY + " / " + t.__listView.originY)
            compare(t.rowAt(30, header + 2), 0)
            compare(t.rowAt(30, header + 17), 0)
        }

        function test_firstRowBelowHeader_data() {
            return [ { tag: "rows before the table", before: 3 },
                     { tag: "rows after the table", before: 0 } ]
        }

        function test_firstRowBelowHeader(data) {
            fillRows(data.before)
            var t = make("qrc:/components/DeviceTable.qml", { width: 295, height: 70, model: rows })
            if (data.before === 0)
                fillRows(3)
            waitForRendering(t)
            checkFirstRowWhole(t)

            // A view the operator scrolled stays where it is when a row comes.
            t.__listView.contentY = t.__listView.originY + 10
            rows.append({ name: "Dev9", ip: "192.168.1.9", status: "Standby" })
            wait(50)
            compare(t.__listView.contentY, t.__listView.originY + 10)
        }

        function test_tableTextColours() {
            var t = makeTable()
            var name = textIn(t, " Dev2")
            var enabledColour = name.color.toString()
            // A selected row in the focused colour: light texts.
            mouseClick(t, 8, t.__listView.headerItem.height + 20 + 10)
            verify(t.selection.contains(1))
            verify(t.activeFocus)
            verify(name.color.r > 0.9 && name.color.g > 0.9 && name.color.b > 0.9, name.color.toString())
            compare(textIn(t, "192.168.1.102").color, name.color)
            compare(textIn(t, "Standby").color.toString(), enabledColour)
            // Disabled: every text greyed, the header's too.
            t.selection.clear()
            t.enabled = false
            var greyed = [textIn(t, " Dev1"), textIn(t, "192.168.1.101"), textIn(t.__listView.headerItem, "IP")]
            for (var i = 0; i < greyed.length; ++i)
                compare(greyed[i].color, disabledPalette.text, greyed[i].text)
            verify(disabledPalette.text.toString() !== enabledColour)
        }

        function test_dialogHintFits_data() {
            return [
                { tag: "retry", text: "Setting IP failed, point set to retry！" },
                { tag: "exists", text: "The device name already exists！" },
                { tag: "empty", text: "The device name cannot be empty！" },
                { tag: "taken", text: "This IP is not available！" },
                { tag: "free", text: "The IP available！" },
                { tag: "not a device's", text: "A device cannot use this IP！" },
                { tag: "computer's", text: "This IP is the computer's own！" },
                { tag: "another device's", text: "Another device already has this IP！" },
                { tag: "other network", text: "Computer IP must be in the same network as device IP" }
            ]
        }

        function test_dialogHintFits(data) {
            var d = make("qrc:/components/SetDevDialog.qml")
            d.open()
            var c = d.contentItem
            tryCompare(c, "width", 520)
            tryCompare(c, "height", 130)
            d.tipsText = data.text
            d.tipsVisible = true
            var hint = Find.object(c, "tipsLabel")
            waitForRendering(c)
            verify(hint.contentWidth <= hint.width, hint.contentWidth + " in " + hint.width)
            var box = hint.mapToItem(c, 0, 0)
            var buttons = Find.object(c, "randomIpBtn").mapToItem(c, 0, 0)
            verify(box.x + hint.width <= c.width, "right edge " + (box.x + hint.width))
            var textTop = box.y + (hint.height - hint.contentHeight) / 2
            verify(textTop >= 0, "top " + textTop)
            verify(textTop + hint.contentHeight <= buttons.y, "bottom " + (textTop + hint.contentHeight))
            compare(hint.font.pixelSize, 14)
            d.close()
        }

        // The name dialog's hint line, 8 px above the field and aligned
        // with it, keeps a refused write's reason inside the dialog: a line
        // longer than the room right of the field's left edge moves left.
        function test_saveHintFits_data() {
            return [
                { tag: "read-only", text: "Save failed！ attempt to write a readonly database" },
                { tag: "full", text: "Save failed！ database or disk is full" },
                { tag: "exists", text: "This pattern already exists！" }
            ]
        }

        function test_saveHintFits(data) {
            var d = make("qrc:/components/SaveModeDialog.qml")
            d.open()
            var c = d.contentItem
            tryCompare(c, "width", 400)
            tryCompare(c, "height", 100)
            d.tipsText = data.text
            d.tipsVisible = true
            var hint = Find.object(c, "saveModeTips")
            var field = Find.object(c, "saveEdit")
            waitForRendering(c)
            var box = hint.mapToItem(c, 0, 0)
            var fieldBox = field.mapToItem(c, 0, 0)
            if (hint.implicitWidth <= c.width - 8 - fieldBox.x)
                compare(box.x, fieldBox.x)
            verify(hint.contentWidth <= hint.width, hint.contentWidth + " in " + hint.width)
            verify(box.x >= 8, "left edge " + box.x)
            verify(box.x + hint.width <= c.width - 8, "right edge " + (box.x + hint.width))
            verify(box.y >= 0, "top " + box.y)
            compare(box.y + hint.height, fieldBox.y - 8)
            verify(box.y + hint.contentHeight <= fieldBox.y, "bottom " + (box.y + hint.contentHeight))
            d.close()
        }

        function test_versionLineInsidePanel_data() {
            var longLine = ""
            for (var i = 0; i < 60; ++i)
                longLine += "V1.0.9-"
            var manyLines = []
            for (i = 0; i < 40; ++i)
                manyLines.push("line " + i + " " + longLine)
            return [
                { tag: "long line", text: longLine },
                { tag: "many lines", text: manyLines.join("\n") }
            ]
        }

        function test_versionLineInsidePanel(data) {
            var h = make("qrc:/components/HelpInfo.qml", { width: 500, height: 270, visible: true })
            h.tipsTxt = data.text
            h.tipsVisible = true
            var line = Find.object(h, "versionText")
            waitForRendering(h)
            var b = h.border.width
            verify(line.x >= b && line.y + line.topPadding >= b, "at " + line.x + ", " + line.y)
            verify(line.x + line.width <= h.width - b, "right edge " + (line.x + line.width))
            verify(line.y + line.height <= h.height - b, "bottom " + (line.y + line.height))
            // Cut or elided: the border is drawn whole over its whole length.
            var img = grabImage(h)
            var spoilt = 0
            for (var y = 0; y < h.height; ++y) {
                for (var x = 0; x < h.width; ++x) {
                    var ring = x < b || y < b || x >= h.width - b || y >= h.height - b
                    if (ring && !img.pixel(x, y).toString().match(/^#000000/))
                        ++spoilt
                }
            }
            compare(spoilt, 0)
            // Nothing is drawn right of the line's box either.
            var stray = 0
            for (y = b; y < line.y + 20; ++y) {
                for (x = line.x + line.width + 1; x < h.width - b; ++x) {
                    if (!img.pixel(x, y).toString().match(/^#d3d3d3/))
                        ++stray
                }
            }
            compare(stray, 0)
        }

        function test_noticeFits_data() {
            var texts = ["Read the device\n  Failed", "Set Resolution\n\tSucceed", "Hidden Border\n  Succeed",
                         "4picture mode", "Locate Device"]
            var cases = []
            for (var w = 0; w < 2; ++w)
                for (var i = 0; i < texts.length; ++i)
                    cases.push({ tag: [1024, 800][w] + " " + texts[i], width: [1024, 800][w], text: texts[i] })
            return cases
        }

        function test_noticeFits(data) {
            // The notice lies over the preview, 3/7 of it each way.
            var host = createTemporaryQmlObject("import QtQuick 2.4; Item {}", top)
            host.width = data.width
            var previewWidth = data.width - 350
            var previewHeight = Math.ceil((data.width - 310) * 9 / 16) + 2
            var n = make("qrc:/components/TipsRect.qml",
                         { width: previewWidth * 3 / 7, height: previewHeight * 3 / 7 }, host)
            n.tips(data.text)
            var text = null
            for (var i = 0; i < n.children.length; ++i)
                if (n.children[i].textFormat !== undefined)
                    text = n.children[i]
            waitForRendering(n)
            verify(text.contentWidth <= n.width, text.contentWidth + " in " + n.width)
            verify(text.contentHeight <= n.height, text.contentHeight + " in " + n.height)
            // Where it fits, the text keeps its size.
            if (data.width === 1024)
                fuzzyCompare(text.fontInfo.pointSize, 25.6, 0.6)
        }

        // A window at its smallest: nothing of its label outside it.
        function test_channelLabelClipped() {
            var paper = createTemporaryQmlObject(
                        "import QtQuick 2.4; Rectangle { color: 'white'; width: 200; height: 120 }", top)
            var ch = make("qrc:/components/RectChx.qml",
                          { chxNum: 9, x: 50, y: 50, width: 8, height: 8, dragMaxX: 192, dragMaxY: 112 }, paper)
            waitForRendering(paper)
            var img = grabImage(paper)
            var stray = 0
            for (var y = 0; y < paper.height; ++y) {
                for (var x = 0; x < paper.width; ++x) {
                    var inside = x >= ch.x && x < ch.x + ch.width && y >= ch.y && y < ch.y + ch.height
                    if (!inside && !img.pixel(x, y).toString().match(/^#ffffff/i))
                        ++stray
                }
            }
            compare(stray, 0)
            // Wide enough, the whole label shows.
            ch.width = 120
            ch.height = 60
            var label = Find.object(ch, "chxLabel")
            verify(label.x + label.implicitWidth <= label.parent.width)
            verify(label.y + label.implicitHeight <= label.parent.height)
        }

        // ---- pixels ----

        function isInk(c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 0.5 }
        function isYellow(c) { return c.r > 0.8 && c.g > 0.8 && c.b < 0.3 }

        // The box around the pixels of img in the rectangle that pass test;
        // null when none does.
        function inkBox(img, x0, y0, w, h, test) {
            var box = null
            for (var y = Math.max(0, Math.floor(y0)); y < y0 + h; ++y) {
                for (var x = Math.max(0, Math.floor(x0)); x < x0 + w; ++x) {
                    if (!test(img.pixel(x, y)))
                        continue
                    if (!box) {
                        box = { left: x, right: x, top: y, bottom: y }
                    } else {
                        box.left = Math.min(box.left, x); box.right = Math.max(box.right, x)
                        box.top = Math.min(box.top, y); box.bottom = Math.max(box.bottom, y)
                    }
                }
            }
            return box
        }

        // The ink of text drawn in label's font with room on every side.
        function referenceInk(label) {
            var paper = createTemporaryQmlObject(
                        "import QtQuick 2.4; Rectangle { color: 'white'; width: 300; height: 40 }", top)
            var t = createTemporaryQmlObject("import QtQuick 2.4; Text { x: 20; y: 10 }", paper)
            t.font = label.font
            t.text = label.text
            waitForRendering(paper)
            var box = inkBox(grabImage(paper), 0, 0, paper.width, paper.height, isInk)
            verify(box !== null, "no reference ink for " + label.text)
            return box
        }

        // A cell's text shows as wide and as high as with room to spare.
        function checkWholeText(img, t, label, right, what) {
            var cell = label.parent.mapToItem(t, 0, 0)
            var ink = inkBox(img, cell.x, cell.y, right - cell.x, label.parent.height, isInk)
            var want = referenceInk(label)
            verify(ink !== null, what + ": no text drawn")
            var w = ink.right - ink.left, h = ink.bottom - ink.top
            verify(Math.abs(w - (want.right - want.left)) <= 1 && Math.abs(h - (want.bottom - want.top)) <= 1,
                   what + ": drawn " + (w + 1) + " x " + (h + 1) + ", whole " + (want.right - want.left + 1)
                   + " x " + (want.bottom - want.top + 1))
        }

        // The longest name, address and status with its lamp, in the window's
        // table beside its vertical scroll bar, with no horizontal one below
        // the rows (it would cover the second row).
        function test_longestRowWhole() {
            rows.append({ name: "MWMWMW", ip: "255.255.255.255", status: "Processing" })
            rows.append({ name: "Dev254", ip: "255.255.255.255", status: "Processing" })
            fillRows(3)
            var t = make("qrc:/components/DeviceTable.qml", { width: 295, height: 70, model: rows })
            waitForRendering(t)
            verify(t.viewport.width < t.width - 10, "the scroll bar shows")
            var img = grabImage(t)
            var barLeft = t.viewport.mapToItem(t, t.viewport.width, 0).x
            var names = ["MWMWMW", "Dev254"]
            for (var r = 0; r < 2; ++r) {
                var name = Find.byText(t, " " + names[r])
                checkWholeText(img, t, name, name.parent.mapToItem(t, name.parent.width, 0).x, "name " + names[r])
                // Both rows show the same address and status: each row's own
                // cells, found by their height in the table.
                var rowY = name.parent.mapToItem(t, 0, 0).y
                var ip = findInRow(t, "255.255.255.255", rowY)
                checkWholeText(img, t, ip, ip.parent.mapToItem(t, ip.parent.width, 0).x, "address, row " + r)
                var status = findInRow(t, "Processing", rowY)
                var lampItem = null
                for (var i = 0; i < status.parent.children.length; ++i)
                    if (status.parent.children[i].objectName === "statusLamp")
                        lampItem = status.parent.children[i]
                var lampLeft = lampItem.mapToItem(t, 0, 0).x
                checkWholeText(img, t, status, lampLeft, "status, row " + r)
                var cell = status.parent.mapToItem(t, 0, 0)
                var lamp = inkBox(img, cell.x, cell.y, t.width - cell.x, status.parent.height, isYellow)
                verify(lamp !== null, "no lamp in row " + r)
                // 11 across with its 1-px border; the border's right side
                // still left of the scroll bar.
                verify(lamp.right - lamp.left + 1 >= 8, "lamp " + (lamp.right - lamp.left + 1) + " wide")
                verify(lamp.right + 2 < barLeft, "lamp ends at " + lamp.right + ", the scroll bar begins at " + barLeft)
            }
        }

        // The text item showing text in the row whose cells begin at rowY.
        function findInRow(t, text, rowY) {
            var todo = [t]
            while (todo.length > 0) {
                var o = todo.shift()
                var list = Find.kids(o)
                for (var i = 0; i < list.length; ++i) {
                    var k = list[i]
                    if (!k)
                        continue
                    if (k.text === text && k.parent && Math.abs(k.parent.mapToItem(t, 0, 0).y - rowY) < 1
                            && k.visible)
                        return k
                    todo.push(k)
                }
            }
            fail("no \"" + text + "\" in the row at " + rowY)
        }

        // A version text longer and wider than the help panel's room: whole
        // lines only, none running under the right edge, and the last one
        // that fits marked as cut.
        function test_versionTextWholeLines() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            var win = createTemporaryObject(c, top)
            verify(win !== null)
            var notice = Find.object(win, "tipsRect")
            tryVerify(function() { return notice && !notice.visible }, 5000, "the start notice goes")
            var help = Find.object(win, "helpInfo")
            help.visible = true
            // Lines of one wide letter, each shifted by narrow ones so that
            // the right edge falls at another place of a letter on each.
            var lines = []
            for (var i = 0; i < 30; ++i)
                lines.push("iiii".substr(0, i % 4) + Array(51).join("M"))
            help.tipsTxt = lines.join("\n")
            help.tipsVisible = true
            var line = Find.object(help, "versionText")
            waitForRendering(win)
            var img = grabImage(win)
            var box = line.mapToItem(win, 0, 0)
            var left = Math.round(box.x), right = Math.round(box.x + line.width)
            // The panel's border lies over the padding above the text.
            var topY = Math.round(box.y + line.topPadding), bottomY = Math.round(box.y + line.height)

            // Nothing in the box's last two columns: a letter cut by the
            // edge would reach them.
            var edge = inkBox(img, right - 2, topY, 2, bottomY - topY, isInk)
            verify(edge === null, "text at the right edge, rows " + (edge ? edge.top + " to " + edge.bottom : ""))

            // Bands of rows with ink, one per line of text.
            var bands = []
            var inBand = false
            for (var y = topY; y < bottomY; ++y) {
                var any = inkBox(img, left, y, right - left, 1, isInk) !== null
                if (any && !inBand)
                    bands.push({ top: y, bottom: y })
                if (any)
                    bands[bands.length - 1].bottom = y
                inBand = any
            }
            verify(bands.length >= 3, bands.length + " lines")
            var height = bands[0].bottom - bands[0].top
            for (i = 1; i < bands.length; ++i)
                verify(Math.abs(bands[i].bottom - bands[i].top - height) <= 1,
                       "line " + i + " is " + (bands[i].bottom - bands[i].top + 1) + " px high, the first "
                       + (height + 1))
            var last = bands[bands.length - 1]
            var pitch = bands[1].top - bands[0].top
            verify(bottomY - last.bottom < pitch, "room for another line below the last: "
                   + (bottomY - last.bottom) + " px, a line takes " + pitch)
            // The last line ends in an ellipsis: its rightmost ink is dots on
            // the baseline.
            var lastInk = inkBox(img, left, last.top, right - left, last.bottom - last.top + 1, isInk)
            var tail = inkBox(img, lastInk.right - 1, last.top, 2, last.bottom - last.top + 1, isInk)
            verify(tail.top >= last.bottom - 3, "the last line ends in a letter, not a mark of the cut")
        }

        // ---- the main window's labels drawn apart from their controls ----

        function test_windowLabels() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            var win = createTemporaryObject(c, top)
            verify(win !== null)
            waitForRendering(win)
            var btn = Find.object(win, "playBtn"), label = Find.object(win, "playText")
            var texts = ["Auto Switch", "Stop Switch", "Set"]
            for (var i = 0; i < texts.length; ++i) {
                label.text = texts[i]
                verify(label.x + label.implicitWidth <= btn.width - 4, texts[i] + " in " + btn.width)
            }
            label.text = "Auto Switch"

            var border = Find.object(win, "borderTxt")
            var enabledColours = [label.color.toString(), border.color.toString()]
            // Busy: the button and the switch are disabled, their labels greyed.
            win.gSettingFlag = 1
            verify(!btn.enabled)
            compare(label.color, disabledPalette.buttonText)
            compare(border.color, disabledPalette.windowText)
            verify(label.color.toString() !== enabledColours[0])
            win.gSettingFlag = 0
            compare(label.color.toString(), enabledColours[0])
            compare(border.color.toString(), enabledColours[1])

            // The puck row of the other channel count lies disabled beneath.
            var rear = Find.object(win, "dragChx9ch")
            verify(!rear.enabled)
            compare(textIn(rear, "All Clean").color, disabledPalette.windowText)
            verify(textIn(Find.object(win, "dragChx4ch"), "All Clean").color.toString() !== disabledPalette.windowText.toString())
        }
    }
}
