import QtQuick 2.4
import user.WallTimer 1.0
import "../components/modeCoord.js" as ModeJs

// The flows that command devices: Set, Batch Set, Read, the border switch,
// switching and its interval, the output resolution and the version, with
// their guards, row preparation, reply counting and completion texts. The
// window creates one and hands it what it works on.
Item {
    id: cmdFlow
    objectName: "cmdFlow"

    // The window, whose global state the flows read and write.
    property var root
    property var udpCtrl
    property var serialPort
    property var sqlite
    // The device table and its rows.
    property var deviceTable
    property var ipListModel
    // The link choice: its tabs and its named controls.
    property var linkTab
    property var linkGrp
    // The preview with its nine channel windows, and the choices of the
    // channel count and the output resolution.
    property var displayRect
    property var channelWindows: []
    property var channelCom
    property var resolutionCom
    // The switching row.
    property var playText
    property var playCheckBox
    property var playTimeEdit
    // Where the results show.
    property var helpInfo
    property var tipsDialog
    property var tipsRect

    readonly property bool batchRunning: manyDevTimer.running
    // Rows of a press are still to be commanded in later turns.
    readonly property bool rowsQueued: queuedPasses > 0

    // A reply counted for the current single command was a miss.
    property bool singleMissed: false
    // A device missed a scene in the current batch set.
    property bool batchMissed: false
    // A version request is out and no command or run has begun since.
    property bool versionOnly: false
    // Moves on whenever work begins: a command, a run or a version request.
    property int workMark: 0
    // The read-back still out on each link, null when none is: workMark
    // when it was asked for, and what it is for (its scene, its row, its
    // channel count and its link). Its result goes there, whatever the
    // operator has picked since.
    property var netReadFor: null
    property var spReadFor: null
    // The current Read: the scene that was current before it, whether a
    // layout it read has been shown, and the scenes that had their own
    // answer.
    property int readFromScene: 1
    property bool readShown: false
    property var readScenes: ({})
    // A command or run that begins takes the counting state over from
    // any version request still out, and any read-back still out
    // belongs to work that has ended.
    property bool idle: root.gIdle
    onIdleChanged: {
        if (!idle) {
            versionOnly = false
            workMark += 1
        }
    }

    function onNet() { return linkTab.currentIndex === 0 }

    // The port button's label is the record of an open port.
    function portOpen() { return linkGrp.portButton.text === qsTr("Close") }

    // Rows that take part, in table order.
    function rows() {
        var list = []
        deviceTable.selection.forEach(function (row) {
            if (row < ipListModel.count)
                list.push(row)
        })
        return list.sort(function (a, b) { return a - b })
    }

    // Rows commanded in one turn of the event loop: with many devices the
    // window keeps drawing and taking replies between groups of rows.
    readonly property int rowsPerTurn: 20

    // Passes over rows with groups still to come, and the mark that a
    // failed link moves on so that those groups are dropped.
    property int queuedPasses: 0
    property int passGeneration: 0

    // step(row, first) for every row of list, in list order, rowsPerTurn
    // rows a turn; first is true for the first row of the pass.
    function eachRow(list, step) {
        var next = 0, generation = passGeneration, queued = false
        function group() {
            var end = Math.min(next + rowsPerTurn, list.length)
            for (; next < end; ++next) {
                if (generation !== passGeneration)
                    return
                step(list[next], next === 0)
            }
            if (next < list.length) {
                if (!queued) {
                    queued = true
                    queuedPasses += 1
                }
                Qt.callLater(group)
            } else if (queued) {
                queued = false
                queuedPasses -= 1
            }
        }
        group()
    }

    function dropQueuedRows() {
        passGeneration += 1
        queuedPasses = 0
    }

    // The selection rule, then the network test; false after a message.
    function netGuards(list, exactlyOne, segmentMsg) {
        if (exactlyOne ? list.length !== 1 : list.length === 0) {
            tipsDialog.tips("warning", exactlyOne ? qsTr("Only one device can be selected")
                                                  : qsTr("Select at least one device"))
            return false
        }
        if (!linkGrp.adapterBox.checkNetSeg()) {
            tipsDialog.tips("error", segmentMsg)
            return false
        }
        return true
    }

    function setStatus(row, status) {
        if (row >= 0 && row < ipListModel.count)
            ipListModel.setProperty(row, "status", status)
    }

    // The row of a read-back's device now: rows may have been deleted
    // since it was asked for. By its MAC where the row carries one, else
    // by its address; -1 when it has gone.
    function rowOfRequest(request) {
        for (var i = 0; i < ipListModel.count; ++i) {
            var row = ipListModel.get(i)
            if (request.mac && row.mac ? row.mac === request.mac : row.ip === request.ip)
                return i
        }
        return -1
    }

    function setRequestStatus(request, status) {
        if (request && request.net)
            setStatus(rowOfRequest(request), status)
    }

    // ---- the devices of a press ----
    // A press is all that one click starts: a single command over every
    // turn its rows take, or every step of a batch run. Its rows are
    // commanded at the MAC and address that the row holds, which are the
    // file's (read at start-up, stored since), so that no step or turn waits
    // on another program's lock of the file. A row without its MAC has it
    // looked up in the file by name once, as the press begins, so that the
    // press waits one busy wait of the store at most.
    property var press: ({ targets: {}, told: false, storeReason: "", fileDevices: null })

    function beginPress(list) {
        press = { targets: {}, told: false, storeReason: "", fileDevices: null }
        list.forEach(function (row) { press.targets[row] = lookUp(row, true) })
    }

    // Where the device of a row is reached: its name, what the row held
    // when it was looked at, the MAC and address to send to, and why there
    // is none ("" when there is). The file is asked only when fileAllowed.
    function lookUp(row, fileAllowed) {
        var r = ipListModel.get(row)
        var t = { name: r.name, rowIp: r.ip, rowMac: r.mac || "", ip: "", mac: "", why: "" }
        // An address is sent only as four decimal numbers from 0 to 255
        // written plainly: a socket reads a field with a leading zero as octal.
        if (r.ip === "" || devices.plainAddress(r.ip) !== r.ip) {
            t.why = qsTr("its IP address must be set again")
            return t
        }
        var mac = t.rowMac
        if (mac === "" && fileAllowed) {
            // The file's devices are read once a press, with the store's own
            // reason when they cannot be: a name the file lacks and a file
            // that could not be read are told apart.
            if (press.fileDevices === null) {
                var read = sqlite.readDevices()
                press.storeReason = read.error || ""
                press.fileDevices = read.devices || []
            }
            if (press.storeReason !== "") {
                t.why = qsTr("the store could not be read: ") + press.storeReason
                return t
            }
            for (var i = 0; i < press.fileDevices.length; ++i) {
                if (press.fileDevices[i].name === r.name) {
                    mac = press.fileDevices[i].mac
                    break
                }
            }
        }
        // Six bytes in hex digits, written with separators or without: the
        // configuration reads the digits and skips the rest.
        if (!/^[0-9a-fA-F]{12}$/.test(mac.replace(/[:.\- ]/g, ""))) {
            t.why = mac === "" ? qsTr("its MAC address is not known") : qsTr("its MAC address is not usable")
            return t
        }
        t.ip = r.ip
        t.mac = mac
        return t
    }

    // The device of a row of the current press; a row that the press did
    // not begin with, or that has changed since, is taken as it is now,
    // without the file.
    function targetOf(row) {
        var r = ipListModel.get(row)
        var t = press.targets[row]
        if (!t || t.name !== r.name || t.rowIp !== r.ip || t.rowMac !== (r.mac || "")) {
            t = lookUp(row, false)
            press.targets[row] = t
        }
        return t
    }

    // "A", "A and B", "A, B and C", "A, B, C and 5 more".
    function nameList(names) {
        if (names.length === 1)
            return names[0]
        if (names.length <= 3)
            return names.slice(0, -1).join(", ") + qsTr(" and ") + names[names.length - 1]
        return names.slice(0, 3).join(", ") + qsTr(" and %1 more").arg(names.length - 3)
    }

    // The targets of list's rows; the press tells once why rows of it get
    // nothing.
    function targetsOf(list) {
        var targets = {}, byWhy = {}, order = []
        list.forEach(function (row) {
            var t = targetOf(row)
            targets[row] = t
            if (t.why === "")
                return
            if (!byWhy[t.why]) {
                byWhy[t.why] = []
                order.push(t.why)
            }
            byWhy[t.why].push(t.name)
        })
        if (order.length > 0 && !press.told) {
            press.told = true
            var lines = order.map(function (why) {
                return qsTr("Nothing sent to %1: %2").arg(nameList(byWhy[why])).arg(why)
            })
            console.warn(lines.join("; "))
            tipsDialog.tips("warning", lines.join("\n"))
        }
        return targets
    }

    function reachable(targets, list) {
        return list.filter(function (row) { return targets[row].why === "" })
    }

    // Commands the rows of list, rowsPerTurn rows a turn. Each row takes
    // status (unless empty); a row whose device can be reached then takes
    // send(row, ip), the first of them after the configuration call. A row
    // whose device cannot be reached gets nothing: its miss comes in the
    // next turn, as the controller reports a command it could not send, and
    // counts as a device's. One press starts one configuration: while it
    // runs further calls send nothing, but rows handled over several turns
    // could outlast it and start a second one with another row's address.
    function commandRows(list, status, send) {
        var targets = targetsOf(list)
        var configured = false
        eachRow(list, function (row) {
            var t = targets[row]
            if (status !== "")
                setStatus(row, status)
            if (t.why !== "") {
                Qt.callLater(function () { cmdFlow.netMiss(row) })
                return
            }
            root.gMacAddr = t.mac
            if (!configured) {
                configured = true
                udpCtrl.setDevice(t.mac, t.ip)
            }
            send(row, t.ip)
        })
    }

    function windows() {
        var all = channelWindows
        return channelCom.currentIndex === 0 ? all.slice(0, 4) : all
    }

    function sceneName(scene) {
        return (channelCom.currentIndex === 0 ? "g4chCoordScence" : "g9chCoordScence") + scene
    }

    function resolutionCode() { return 3 - resolutionCom.currentIndex }

    // Shows a scene layout string of the current channel count.
    function show(coord) {
        var ch = channelWindows
        if (channelCom.currentIndex === 0)
            ModeJs.updateCoord4ch(coord, displayRect, ch[0], ch[1], ch[2], ch[3], resolutionCom)
        else
            ModeJs.updateCoord9ch(coord, displayRect, ch[0], ch[1], ch[2], ch[3], ch[4],
                                  ch[5], ch[6], ch[7], ch[8], resolutionCom)
    }

    function startRun() {
        manyDevTimer.interval = 150
        manyDevTimer.start()
    }

    // Stops a batch run. The rows of a step that has begun are still all
    // commanded, and their replies still mark their rows.
    function stopRun() {
        manyDevTimer.stop()
    }

    // The network link failed: the run stops and no row still waiting for
    // its turn is commanded.
    function linkFailed() {
        stopRun()
        dropQueuedRows()
    }

    function inBatchSet() { return manyDevTimer.running && root.gReadWriteFlag === 1 }

    // Completion text of a single command by its kind.
    function singleText(ok, serial) {
        switch (root.gSetScenseFlag) {
        case 0:
            if (serial)
                return ok ? qsTr("Set Scene\n\tSucceed") : qsTr("Set SCENE\n\tFailed")
            return ok ? qsTr("SCENE\n\tSucceed") : qsTr("SCENE\n\tFailed")
        case 1: return ok ? qsTr("Set Resolution\n\tSucceed") : qsTr("Set Resolution\n\tFailed")
        case 2: return ok ? qsTr("Auto Switch\n\tSucceed") : qsTr("Auto Switch\n\tFailed")
        case 3: return ok ? qsTr("Set Interval \n\tSucceed") : qsTr("Set Interval \n\tFailed")
        case 4: return ok ? qsTr("Stop switch\n\tSucceed") : qsTr("Stop switch\n\tFailed")
        default:
            if (root.gBorderEn === 0)
                return ok ? qsTr("Hidden Border\n  Succeed") : qsTr("Hidden Border\n  Failed")
            return ok ? qsTr("Show Border\n  Succeed") : qsTr("Show Border\n  Failed")
        }
    }

    // The reply that completes a single network command; any miss among
    // its replies makes the text the failure text.
    function completeNet() {
        root.gSetCnt = 0
        console.log("udp gSetScenseFlag", root.gSetScenseFlag)
        tipsRect.tips(singleText(!singleMissed, false))
        root.gSettingFlag = 0
    }

    // What the read-back result that has come on this link is for, when
    // that is the work still current: its own run, going or ended with
    // nothing begun since; null otherwise. A result of a run that later
    // work has followed changes nothing of that work.
    function ownReadBack(net) {
        var request = net ? netReadFor : spReadFor
        if (net)
            netReadFor = null
        else
            spReadFor = null
        if (request && request.mark === workMark)
            return request
        console.log("read back of an ended run, ignored")
        return null
    }

    // A read-back request of the current work for the current scene of
    // the device at ip with that MAC (network) or of the one serial device.
    function readRequest(net, ip, mac) {
        return { mark: workMark, scene: root.gScenceFlag, ip: ip, mac: mac,
                 channels: channelCom.currentIndex, net: net }
    }

    // A read-back failed or carried no usable layout; the row it was for
    // shows it.
    function readFailed(request) {
        root.gReadTimes = 0
        stopRun()
        tipsRect.tips(qsTr("Read the device\n  Failed"))
        setRequestStatus(request, "Failed")
    }

    // Each of the four scenes has had its own answer.
    function readAllAnswered() { return Object.keys(readScenes).length === 4 }

    // A Read that stopped before every scene had its answer: the scene
    // that was current before it is current again, so that the lit scene
    // and the preview agree. The preview is left alone unless the Read
    // showed a layout on it.
    function readStopped() {
        root.gScenceFlag = readFromScene
        if (readShown)
            show(root[sceneName(readFromScene)])
    }

    // Every single command and run starts counting afresh.
    function beginSingle(kind, expected) {
        root.gSetScenseFlag = kind
        root.gSetCnt = 0
        root.gSetNum = expected
        singleMissed = false
    }

    // ---- replies of the network link ----
    function netAck(row) {
        root.gSetCnt += 1
        if (cmdFlow.inBatchSet()) {
            udpCtrl.rowArray[row] = (udpCtrl.rowArray[row] || 0) + 1
            if (udpCtrl.rowArray[row] === 4)
                cmdFlow.setStatus(row, "Succeed")
            if (root.gSetCnt === 4 * root.gSetNum) {
                root.gSetCnt = 0
                tipsRect.tips(cmdFlow.batchMissed ? qsTr("Volume set\n\tFailed")
                                                  : qsTr("Volume Set\n\tSucceed"))
                cmdFlow.stopRun()
            }
            return
        }
        cmdFlow.setStatus(row, "Succeed")
        if (root.gSettingFlag === 1 && root.gSetCnt === root.gSetNum)
            cmdFlow.completeNet()
    }
    function netMiss(row) {
        root.gSetCnt += 1
        cmdFlow.setStatus(row, "Failed")
        if (cmdFlow.inBatchSet()) {
            root.gSetCnt = 0
            udpCtrl.rowArray[row] = 5
            cmdFlow.batchMissed = true
            if (manyDevTimer.flag >= 4) {
                tipsRect.tips(qsTr("Volume set\n\tFailed"))
                cmdFlow.stopRun()
            }
            return
        }
        if (root.gSettingFlag === 1) {
            cmdFlow.singleMissed = true
            if (root.gSetCnt === root.gSetNum)
                cmdFlow.completeNet()
        }
    }
    function netVersion(versionInfo) {
        if (cmdFlow.versionOnly)
            root.gSettingFlag = 0
        cmdFlow.versionOnly = false
        helpInfo.tipsTxt = versionInfo
        helpInfo.tipsVisible = true
        cmdFlow.setStatus(root.gDevTabCurrentRow, "Succeed")
    }
    function netVersionFail() {
        if (cmdFlow.versionOnly) {
            root.gSettingFlag = 0
            root.gSetCnt = 0
            cmdFlow.stopRun()
        }
        cmdFlow.versionOnly = false
        helpInfo.tipsTxt = qsTr("Unable to read version number")
        helpInfo.tipsVisible = true
        cmdFlow.setStatus(root.gDevTabCurrentRow, "Failed")
    }

    // ---- replies of the serial link ----
    function spAck() {
        if (cmdFlow.inBatchSet()) {
            root.gSetCnt += 1
            if (root.gSetCnt === 4) {
                root.gSetCnt = 0
                tipsRect.tips(cmdFlow.batchMissed ? qsTr("Batch Setting \n failed")
                                                  : qsTr("Volume Set\n\tSucceed"))
                cmdFlow.stopRun()
            }
            return
        }
        root.gSettingFlag = 0
        console.log("sp gSetScenseFlag", root.gSetScenseFlag)
        tipsRect.tips(cmdFlow.singleText(true, true))
    }
    function spMiss() {
        console.log("sp miss device")
        if (cmdFlow.inBatchSet()) {
            root.gSetCnt += 1
            cmdFlow.batchMissed = true
            if (root.gSetCnt === 4) {
                root.gSetCnt = 0
                tipsRect.tips(qsTr("Batch Setting \n failed"))
                cmdFlow.stopRun()
            }
            return
        }
        root.gSettingFlag = 0
        console.log("sp gSetScenseFlag", root.gSetScenseFlag)
        tipsRect.tips(cmdFlow.singleText(false, true))
    }
    function spVersion(verInfo) {
        if (cmdFlow.versionOnly)
            root.gSettingFlag = 0
        cmdFlow.versionOnly = false
        helpInfo.tipsTxt = verInfo
        helpInfo.tipsVisible = true
    }
    function spVersionFail() {
        helpInfo.tipsTxt = qsTr("Unable to read version number")
        helpInfo.tipsVisible = true
        if (cmdFlow.versionOnly) {
            root.gSettingFlag = 0
            cmdFlow.stopRun()
        }
        cmdFlow.versionOnly = false
    }
    function spReadFail() {
        manyDevTimer.flag = 0
        cmdFlow.stopRun()
        root.gReadTimes = 0
        tipsRect.tips(qsTr("Read device\n  Failed"))
    }

    // The help panel's "Read Version".
    function readVersion() {
        // Offered only while idle: its result must not end a command
        // whose replies are being counted.
        if (!root.gIdle)
            return
        if (cmdFlow.onNet()) {
            var list = cmdFlow.rows()
            if (!cmdFlow.netGuards(list, true,
                                   qsTr("Computer IP must be in the same network as device IP")))
                return
            var row = list[0]
            root.gDevTabCurrentRow = row
            cmdFlow.beginPress(list)
            var t = cmdFlow.targetsOf(list)[row]
            cmdFlow.workMark += 1
            cmdFlow.versionOnly = true
            if (t.why !== "") {
                cmdFlow.netVersionFail()
                return
            }
            cmdFlow.setStatus(row, "Processing")
            root.gMacAddr = t.mac
            udpCtrl.setDevice(t.mac, t.ip)
            udpCtrl.readVersion(t.ip)
        } else {
            cmdFlow.workMark += 1
            cmdFlow.versionOnly = true
            serialPort.sendVersion()
        }
    }

    // "Set": the windows as they stand go to the devices as the current scene.
    function setScene() {
        if (manyDevTimer.running)
            return
        if (cmdFlow.onNet()) {
            var list = cmdFlow.rows()
            if (!cmdFlow.netGuards(list, false,
                                   qsTr("Computer IP must be in the same network as device IP")))
                return
            cmdFlow.beginSingle(0, list.length)
            cmdFlow.beginPress(list)
        } else {
            if (!cmdFlow.portOpen()) {
                tipsDialog.tips("info", qsTr("Please open the serial port."))
                return
            }
            cmdFlow.beginSingle(0, 1)
        }
        root.gSettingFlag = 1
        sendScene(list)
    }

    // The windows as they stand become the current scene's layout
    // string, which goes to the devices of list (network).
    function sendScene(list) {
        var values = []
        var chs = cmdFlow.windows()
        for (var k = 0; k < chs.length; ++k)
            values.push(chs[k].x, chs[k].y, chs[k].width, chs[k].height)
        var W = displayRect.width, H = displayRect.height
        var coord = values.concat([cmdFlow.resolutionCode(), W, H]).join(",")
        root[cmdFlow.sceneName(root.gScenceFlag)] = coord
        var nine = chs.length === 9
        if (cmdFlow.onNet()) {
            var scene = root.gScenceFlag, border = root.gBorderEn
            cmdFlow.commandRows(list, "Processing", function (row, devIp) {
                console.log("udp set scence", scene)
                if (nine)
                    udpCtrl.anyFourSplit9ch(row, devIp, scene, W, H, coord, border)
                else
                    udpCtrl.anyFourSplit(row, devIp, scene, W, H, coord, border)
            })
        } else {
            console.log("sp set scence", root.gScenceFlag)
            if (nine)
                serialPort.anyFourSplit9ch(root.gScenceFlag, W, H, coord, root.gBorderEn)
            else
                serialPort.anyFourSplit(root.gScenceFlag, W, H, coord, root.gBorderEn)
        }
    }

    // The output resolution's "Set".
    function setResolution() {
        if (manyDevTimer.running)
            return
        var list = cmdFlow.rows()
        var code = cmdFlow.resolutionCode()
        cmdFlow.beginSingle(1, list.length)
        if (cmdFlow.onNet()) {
            if (!cmdFlow.netGuards(list, false,
                                   qsTr("Computer IP must be in the same network as device IP")))
                return
            root.gSettingFlag = 1
            cmdFlow.beginPress(list)
            cmdFlow.commandRows(list, "Disposing", function (row, devIp) {
                udpCtrl.setResolution(row, devIp, code)
            })
        } else {
            if (!cmdFlow.portOpen()) {
                tipsDialog.tips("info", qsTr("Please open the serial port."))
                return
            }
            root.gSettingFlag = 1
            serialPort.setResolution(code)
        }
    }

    // The border switch turned; the new state holds even when the guards stop
    // the command.
    function setBorder(checked) {
        root.gBorderEn = checked ? 1 : 0
        if (manyDevTimer.running)
            return
        var list = cmdFlow.rows()
        cmdFlow.beginSingle(5, list.length)
        if (cmdFlow.onNet()) {
            if (!cmdFlow.netGuards(list, false,
                                   qsTr("Computer IP must be in the same network as device IP")))
                return
            root.gSettingFlag = 1
            var border = root.gBorderEn
            cmdFlow.beginPress(list)
            cmdFlow.commandRows(list, "Processing", function (row, devIp) {
                udpCtrl.setBorder(row, devIp, border)
            })
        } else {
            if (!cmdFlow.portOpen()) {
                tipsDialog.tips("info", qsTr("Please open the serial port"))
                return
            }
            root.gSettingFlag = 1
            serialPort.setBorder(root.gBorderEn)
        }
    }

    // The switching button; its label changes once the guards pass, whatever
    // the devices answer.
    function switchPlay() {
        var list = cmdFlow.rows()
        var net = cmdFlow.onNet()
        if (net) {
            if (!cmdFlow.netGuards(list, false,
                                   qsTr("Computer IP must be in the same network segment as device IP")))
                return
        } else if (!cmdFlow.portOpen()) {
            tipsDialog.tips("info", qsTr("Please open the serial port."))
            return
        }
        var kind
        if (playText.text === qsTr("Auto Switch")) {
            playText.text = qsTr("Stop Switch")
            kind = 2
        } else if (playCheckBox.checked) {
            if (playTimeEdit.text === "")
                playTimeEdit.text = "1"
            kind = 3
        } else if (playText.text === qsTr("Stop Switch")) {
            playText.text = qsTr("Auto Switch")
            kind = 4
        } else {
            return
        }
        cmdFlow.beginSingle(kind, net ? list.length : 1)
        root.gSettingFlag = 1
        if (net) {
            var seconds = playTimeEdit.text
            cmdFlow.beginPress(list)
            cmdFlow.commandRows(list, "Processing", function (row, devIp) {
                root.gDevTabCurrentRow = row
                if (kind === 2)
                    udpCtrl.playScence(row, devIp)
                else if (kind === 3)
                    udpCtrl.playTime(row, devIp, seconds)
                else
                    udpCtrl.stopScence(row, devIp)
            })
        } else if (kind === 2) {
            serialPort.playScence()
        } else if (kind === 3) {
            serialPort.playTime(playTimeEdit.text)
        } else {
            serialPort.stopScence()
        }
    }

    // "Read": a batch read of the four scenes.
    function startRead() {
        if (manyDevTimer.running)
            return
        root.gReadWriteFlag = 0
        manyDevTimer.flag = 0
        if (!cmdFlow.onNet() && !cmdFlow.portOpen()) {
            tipsDialog.tips("info", qsTr("Please open the serial port"))
            return
        }
        // A run stopped early must not count its scenes into this one.
        root.gReadTimes = 0
        // The file is asked, if at all, now: a wait in a step would hold
        // back the steps after it.
        cmdFlow.beginPress(cmdFlow.onNet() ? cmdFlow.rows() : [])
        cmdFlow.readFromScene = root.gScenceFlag
        cmdFlow.readShown = false
        cmdFlow.readScenes = {}
        cmdFlow.startRun()
    }

    // One step of a batch read: the current scene of one device.
    function readBack() {
        if (cmdFlow.onNet()) {
            var list = cmdFlow.rows()
            if (!cmdFlow.netGuards(list, true,
                                   qsTr("Computer IP must be in the same network as device IP"))) {
                cmdFlow.stopRun()
                return
            }
            var row = list[0]
            root.gDevTabCurrentRow = row
            var t = cmdFlow.targetsOf(list)[row]
            if (t.why !== "") {
                cmdFlow.readFailed(null)
                cmdFlow.setStatus(row, "Failed")
                return
            }
            cmdFlow.setStatus(row, "Processing")
            root.gMacAddr = t.mac
            udpCtrl.setDevice(t.mac, t.ip)
            // Marked first: a read-back still out ends with a failure
            // during the call, which this step's run takes.
            cmdFlow.netReadFor = cmdFlow.readRequest(true, t.ip, t.mac)
            udpCtrl.readBack(t.ip, root.gScenceFlag)
        } else {
            cmdFlow.spReadFor = cmdFlow.readRequest(false, "", "")
            serialPort.readBack(root.gScenceFlag)
        }
    }

    // "Yes" of the batch set's question: a batch set of the four scenes.
    function startBatchSet() {
        if (manyDevTimer.running)
            return
        var net = cmdFlow.onNet()
        var rowCount = Math.max(200, ipListModel.count)
        var counts = []
        for (var i = 0; i < rowCount; ++i)
            counts.push(0)
        udpCtrl.rowArray = counts
        cmdFlow.batchMissed = false
        root.gSetCnt = 0
        root.gSetNum = net ? cmdFlow.rows().length : 1
        root.gReadWriteFlag = 1
        manyDevTimer.flag = 0
        if (!net && !cmdFlow.portOpen()) {
            tipsDialog.tips("info", qsTr("Please open the serial port."))
            return
        }
        // The file is asked, if at all, now: a wait in a step would hold
        // back the steps after it.
        cmdFlow.beginPress(net ? cmdFlow.rows() : [])
        cmdFlow.startRun()
    }

    // One step of a batch set: the stored string of the current scene,
    // shown and sent as it was made.
    function setAll() {
        var coord = root[cmdFlow.sceneName(root.gScenceFlag)]
        cmdFlow.show(coord)
        var n = channelCom.currentIndex === 0 ? 4 : 9
        var fields = coord.split(",")
        // Converted with the preview size it was made on; a scene never
        // set carries none and goes with the current one.
        var W = Number(fields[4 * n + 1]), H = Number(fields[4 * n + 2])
        if (!(W > 8 && H > 8)) {
            W = displayRect.width
            H = displayRect.height
        }
        if (cmdFlow.onNet()) {
            var list = cmdFlow.rows()
            if (!cmdFlow.netGuards(list, false,
                                   qsTr("Computer IP must be in the same network as device IP"))) {
                cmdFlow.stopRun()
                return
            }
            // No device of the run can be reached: it ends here.
            if (cmdFlow.reachable(cmdFlow.targetsOf(list), list).length === 0) {
                list.forEach(function (row) { cmdFlow.setStatus(row, "Failed") })
                tipsRect.tips(qsTr("Volume set\n\tFailed"))
                cmdFlow.stopRun()
                return
            }
            var status = manyDevTimer.flag === 1 ? "Processing" : ""
            var scene = root.gScenceFlag, border = root.gBorderEn
            cmdFlow.commandRows(list, status, function (row, devIp) {
                if (n === 9)
                    udpCtrl.anyFourSplit9ch(row, devIp, scene, W, H, coord, border)
                else
                    udpCtrl.anyFourSplit(row, devIp, scene, W, H, coord, border)
            })
        } else if (n === 9) {
            serialPort.anyFourSplit9ch(root.gScenceFlag, W, H, coord, root.gBorderEn)
        } else {
            serialPort.anyFourSplit(root.gScenceFlag, W, H, coord, root.gBorderEn)
        }
    }

    // A device's layout (output pixels of the picture its code names)
    // becomes the layout string, on this preview, of the scene it was read
    // for; the preview shows it when that scene is the current one.
    function dealReadBackData(readBackInfo, request) {
        // The channel count was changed after the run had ended: the
        // scenes the layout was read for are no longer there.
        if (request.channels !== channelCom.currentIndex) {
            console.log("read back for another channel count, ignored")
            setRequestStatus(request, "Failed")
            return
        }
        var n = channelCom.currentIndex === 0 ? 4 : 9
        var fields = readBackInfo.split(",")
        var code = Number(fields[4 * n])
        // A layout of the other channel count does not fit this one.
        if (fields.length !== 4 * n + 1 || fields[4 * n] === ""
                || [0, 1, 2, 3].indexOf(code) < 0) {
            cmdFlow.readFailed(request)
            return
        }
        var W = displayRect.width, H = displayRect.height
        resolutionCom.currentIndex = 3 - code
        root.gScaleWidth = (code === 0 ? 1280 : 1920) / (W - 8)
        root.gScaleHeight = (code === 0 ? 720 : 1080) / (H - 8)
        // Each output pixel becomes the middle of its span on the preview,
        // not its floor: the window conversion, which rounds down, then
        // gives back exactly the pixels read, and a Set of what was read
        // changes nothing on the device however often it is repeated.
        var values = []
        for (var k = 0; k < n; ++k) {
            values.push((Number(fields[4 * k]) + 0.5) / root.gScaleWidth + 4)
            values.push((Number(fields[4 * k + 1]) + 0.5) / root.gScaleHeight + 4)
            values.push((Number(fields[4 * k + 2]) + 0.5) / root.gScaleWidth)
            values.push((Number(fields[4 * k + 3]) + 0.5) / root.gScaleHeight)
        }
        var coord = values.concat([code, W, H]).join(",")
        if (request.scene === root.gScenceFlag) {
            cmdFlow.show(coord)
            cmdFlow.readShown = true
        }
        root[cmdFlow.sceneName(request.scene)] = coord
        // Only a scene's own answer counts, once.
        if (cmdFlow.readScenes[request.scene])
            return
        cmdFlow.readScenes[request.scene] = true
        root.gReadTimes += 1
        if (root.gReadTimes === 4) {
            root.gReadTimes = 0
            cmdFlow.stopRun()
            tipsRect.tips(qsTr("Read the device\n  Succeed"))
            cmdFlow.setRequestStatus(request, "Succeed")
        }
    }

    // Drives the batch runs (read back or set all four scenes), on wall
    // time: a device answering a request's second copy has answered before
    // the next step.
    WallTimer {
        id: manyDevTimer
        objectName: "manyDevTimer"
        property int flag: 0
        interval: 150
        repeat: true
        onRunningChanged: {
            if (!running && root.gReadWriteFlag === 0 && !cmdFlow.readAllAnswered())
                cmdFlow.readStopped()
        }
        // Scenes 1 to 4, scene 4 once more, then the run ends.
        onTriggered: {
            flag += 1
            if (flag <= 4)
                root.gScenceFlag = flag
            if (flag >= 6) {
                interval = 150
                stop()
                return
            }
            interval = 1500
            if (root.gReadWriteFlag === 0)
                cmdFlow.readBack()
            else
                cmdFlow.setAll()
        }
    }
}
