import QtQuick 2.4
import user.WallTimer 1.0

// Device management: the table's rows at start-up and from a search, the
// device dialog's confirmation, "Random IP", "Test IP" and "Del". The window
// creates one and hands it what it works on; the components only signal.
QtObject {
    id: devices
    objectName: "devices"

    // The window, whose global state these handlers read and write.
    property var root
    property var sqlite
    property var udpCtrl
    // The device table, its rows, the search bar and the device dialog.
    property var deviceTable
    property var ipListModel
    property var searchBar
    property var setDevDialog
    // The link choice, whose adapter gives the host address.
    property var linkGrp
    // Where the results show.
    property var tipsDialog
    property var tipsRect

    // A write of these handlers reached the file.
    signal stored()
    // A search is about to begin, within its shared wait on the file.
    signal searchStarting()

    // The file's devices could not be read: the table may lack some.
    property bool unread: false

    // The table becomes the file's devices, in store order. Gives why they
    // could not be read, "" when they were; an unread list leaves the table
    // as it is.
    function loadDevices() {
        var list = sqlite.readDevices()
        unread = list.error !== ""
        if (unread) {
            console.warn("devices not read: " + list.error)
            return list.error
        }
        deviceTable.selection.clear()
        namesInUse = null
        storedMacs = null
        ipListModel.clear()
        for (var i = 0; i < list.devices.length; ++i)
            ipListModel.append({ name: list.devices[i].name, ip: list.devices[i].ip,
                                 mac: list.devices[i].mac, status: "Standby" })
        root.gDevNum = ipListModel.count
        return ""
    }

    // The address as four decimal numbers from 0 to 255 written plainly
    // ("127.0.0.041" gives "127.0.0.41"), "" for anything else. The field's
    // mask lets leading zeros in, and a socket reads such a field as octal
    // (.041 as .33): only the plain text is sent, stored, pinged or compared.
    function plainAddress(ip) {
        var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(ip)
        if (!m)
            return ""
        var fields = []
        for (var i = 1; i <= 4; ++i) {
            var n = parseInt(m[i], 10)
            if (n > 255)
                return ""
            fields.push(n)
        }
        return fields.join(".")
    }

    // Why the dialog's device cannot be given the plain address ip, "" when
    // it can. The host's network is its first three fields, as for every
    // command: an address outside it would leave the device unreachable.
    function addressRefusal(ip) {
        if (ip === "")
            return qsTr("This IP is not available！")
        var fields = ip.split(".")
        var first = parseInt(fields[0], 10), last = parseInt(fields[3], 10)
        // "This network", multicast and reserved, the network's own and
        // its broadcast address.
        if (first === 0 || first >= 224 || last === 0 || last === 255)
            return qsTr("A device cannot use this IP！")
        var host = plainAddress(linkGrp.hostAddress())
        if (host === "" || host.split(".").slice(0, 3).join(".") !== fields.slice(0, 3).join("."))
            return qsTr("Computer IP must be in the same network as device IP")
        if (isComputerAddress(ip))
            return qsTr("This IP is the computer's own！")
        for (var i = 0; i < ipListModel.count; ++i) {
            if (i !== root.gDevTabCurrentRow && plainAddress(ipListModel.get(i).ip) === ip)
                return qsTr("Another device already has this IP！")
        }
        return ""
    }

    // Whether the plain address ip is one of the computer's: any adapter's
    // that the adapter choice lists, not only the chosen one's, and
    // loopback's own, which the list leaves out. A device given one of them
    // could not be told from the computer.
    function isComputerAddress(ip) {
        if (ip === "127.0.0.1")
            return true
        var hosts = linkGrp.hostAddresses()
        for (var i = 0; i < hosts.length; ++i) {
            if (plainAddress(hosts[i]) === ip)
                return true
        }
        return false
    }

    // The dialog's address, plain, shown as such; null, with the reason in
    // the hint, when the device cannot take it.
    function dialogAddress() {
        var ip = plainAddress(setDevDialog.ipEditText)
        var refusal = addressRefusal(ip)
        if (refusal !== "") {
            setDevDialog.tipsText = refusal
            setDevDialog.tipsVisible = true
            return null
        }
        if (setDevDialog.ipEditText !== ip)
            setDevDialog.ipEditText = ip
        return ip
    }

    // A whole network answers a search within a few milliseconds, and all
    // of it is handled on this thread, where the search's own steps and
    // sockets run too. So replies are handled in turns of the event loop,
    // each for at most turnBudgetMs; a reply that comes alone is handled at
    // once. The new devices of one turn are written as one group (a sync of
    // the file per device would hold the thread for as long as they take),
    // and their rows join the table once the group is in the file. Nothing
    // else runs during a turn, so nothing the operator does joins a group.
    readonly property int turnBudgetMs: 10
    property var waitingReplies: []
    property bool inBurst: false
    property WallTimer nextTurn: WallTimer {
        interval: 0
        onTriggered: devices.handleWaitingReplies(devices.turnBudgetMs)
    }
    // Names and MACs the file holds, so that a reply costs no lookup of its
    // own and a new device takes no name the file holds, whether or not the
    // table shows it. Read within the group of the search's first turn with
    // new devices and kept as groups are stored; null between searches and
    // after a rename, "Del" or a group that was not stored.
    property var namesInUse: null
    property var macsInFile: null
    // The MACs of the table's rows, which are the devices in the file: a
    // reply of a known device is settled without the file, so that it costs
    // no wait while another program holds the file. Made from the table when
    // first needed, kept as groups are stored, null after "Del".
    property var storedMacs: null
    // Replies of the running search left out for want of a free name.
    property int refusedReplies: 0
    // New devices (by MAC) of the running search that a turn could not
    // store, and why; a later turn may still store them.
    property var unstoredMacs: ({})
    property string unstoredReason: ""

    function macOf(devInfo) { return devInfo.split(",")[1] || "" }

    function knownMacs() {
        if (!storedMacs) {
            storedMacs = Object.create(null)
            for (var i = 0; i < ipListModel.count; ++i) {
                var mac = ipListModel.get(i).mac
                if (mac)
                    storedMacs[mac] = true
            }
        }
        return storedMacs
    }

    function addFoundDevice(devInfo) {
        waitingReplies.push(devInfo)
        if (inBurst)
            return
        inBurst = true
        storeTurn(turnBudgetMs)
        nextTurn.restart()
    }

    // One turn of waiting replies; the burst is over once none waits at
    // the next pass. The next turn is due only from the end of this one, so
    // that after a turn that waited on the file the window first has its
    // own turn (drawing, input, the timers that fell due meanwhile).
    function handleWaitingReplies(budgetMs) {
        if (waitingReplies.length === 0) {
            inBurst = false
            return
        }
        storeTurn(budgetMs)
        nextTurn.restart()
    }

    // Rows of a stored group join the table; their devices are known.
    function addRows(rows) {
        var known = knownMacs()
        for (var i = 0; i < rows.length; ++i)
            known[rows[i].mac] = true
        if (rows.length === 0)
            return
        ipListModel.append(rows)
        tipsRect.tips(qsTr("Locate Device"))
    }

    function noteUnstored(macs, reason) {
        for (var i = 0; i < macs.length; ++i)
            unstoredMacs[macs[i]] = true
        unstoredReason = reason
        namesInUse = null
    }

    // Handles waiting replies for up to budgetMs (all of them when it is
    // negative) as one group in the file: the rows show only once the
    // group is stored, and none of them when any part of it was not. The
    // search's turns share one busy wait of the store, so once a turn gave
    // up on another program's lock the later ones try the file without
    // waiting; a turn whose replies are all of known devices does not touch
    // the file.
    function storeTurn(budgetMs) {
        var known = knownMacs()
        waitingReplies = waitingReplies.filter(function (devInfo) { return !known[macOf(devInfo)] })
        if (waitingReplies.length === 0)
            return
        if (!sqlite.transaction()) {
            // Without the write lock nothing can be stored, and the file is
            // not asked again: the waiting replies are all of new devices.
            // The devices answer the search's second request too.
            var reason = sqlite.lastError()
            var lost = []
            while (waitingReplies.length > 0)
                lost.push(macOf(waitingReplies.shift()))
            noteUnstored(lost, reason)
            return
        }
        if (!namesInUse && !readFileNames()) {
            var unread = sqlite.lastError()
            sqlite.rollback()
            noteUnstored(waitingReplies.splice(0, waitingReplies.length).map(macOf), unread)
            return
        }
        var start = Date.now()
        var rows = []
        var failed = false
        var macs = []
        while (waitingReplies.length > 0 && (budgetMs < 0 || Date.now() - start < budgetMs)) {
            var devInfo = waitingReplies.shift()
            var row = storeFoundDevice(devInfo)
            if (row !== null)
                macs.push(macOf(devInfo))
            if (row === false) {
                failed = true
                break
            }
            if (row)
                rows.push(row)
        }
        if (!failed && sqlite.commit()) {
            addRows(rows)
            devices.stored()
            return
        }
        var why = sqlite.lastError()
        sqlite.rollback()
        noteUnstored(macs, why)
    }

    // The names and MACs of the file's devices, and the names of the table's
    // rows; false, with the store's reason as lastError, when the file could
    // not be read.
    function readFileNames() {
        var list = sqlite.readDevices()
        if (list.error !== "") {
            namesInUse = null
            return false
        }
        namesInUse = Object.create(null)
        macsInFile = Object.create(null)
        for (var i = 0; i < list.devices.length; ++i) {
            namesInUse[list.devices[i].name] = true
            macsInFile[list.devices[i].mac] = true
        }
        for (i = 0; i < ipListModel.count; ++i)
            namesInUse[ipListModel.get(i).name] = true
        return true
    }

    // A device found by a search ("ip,mac,port") is stored under the first
    // free name unless its MAC is known already. Only Dev1 to Dev254 are
    // given out: with all of them in use the device is left out, so that a
    // flood of replies cannot fill the table. Gives the new row, null when
    // nothing is to be added, false when the store refused the device.
    function storeFoundDevice(devInfo) {
        var fields = devInfo.split(",")
        var ip = fields[0]
        var mac = fields.length > 1 ? fields[1] : ""
        var port = fields.length > 2 ? fields[2] : ""
        if (macsInFile[mac])
            return null
        var name = ""
        for (var n = 1; n <= 254; ++n) {
            if (!namesInUse["Dev" + n]) {
                name = "Dev" + n
                break
            }
        }
        if (name === "") {
            refusedReplies += 1
            return null
        }
        // Stored at once, so that the device's next reply finds its MAC.
        if (!sqlite.insertDb(name, ip, mac, port, "", "", ""))
            return false
        namesInUse[name] = true
        macsInFile[mac] = true
        // With its lamp colour, so that a burst of new rows costs the
        // table no second change each.
        return { name: name, ip: ip, mac: mac, status: "Standby", lamp: deviceTable.lampColours["Standby"] }
    }

    // A write the store refused: the operator is told, with the store's
    // reason, and the table stays as the file is.
    function storeFailed(what, reason, detail) {
        console.warn(what + ": " + reason)
        tipsDialog.tips("warning", qsTr("Not stored: ") + reason + (detail ? "\n" + detail : ""))
    }

    function selectedRows() {
        var rows = []
        deviceTable.selection.forEach(function (row) { rows.push(row) })
        return rows
    }

    function openDeviceDialog() {
        var rows = selectedRows()
        if (rows.length !== 1 || rows[0] >= ipListModel.count) {
            tipsDialog.tips("warning", qsTr("Only one device can be set"))
            return
        }
        var row = rows[0]
        var name = ipListModel.get(row).name
        root.gDevTabCurrentRow = row
        setDevDialog.pending = null
        setDevDialog.tipsVisible = false
        setDevDialog.nameEditText = name
        setDevDialog.ipEditText = ipListModel.get(row).ip
        root.gMacAddr = sqlite.getMacDb(name)
        setDevDialog.open()
        root.gOldDevName = name
        setDevDialog.selectAllFlag += 1
    }

    function configureDevice() {
        // A repeated press while the first request awaits its answer: that
        // answer is the one to report.
        if (!root.gIdle || setDevDialog.pending)
            return
        var name = setDevDialog.nameEditText
        if (name === "") {
            setDevDialog.tipsText = qsTr("The device name cannot be empty！")
            setDevDialog.tipsVisible = true
            return
        }
        // The device would take a name that the store refuses, and row,
        // record and device would part.
        if (!sqlite.keepsName(name)) {
            setDevDialog.tipsText = qsTr("This name cannot be stored！")
            setDevDialog.tipsVisible = true
            return
        }
        if (name !== root.gOldDevName && sqlite.searchDb("name", name) === name) {
            setDevDialog.tipsText = qsTr("The device name already exists！")
            setDevDialog.tipsVisible = true
            return
        }
        var ip = dialogAddress()
        if (ip === null)
            return
        setDevDialog.tipsVisible = false
        root.gMacAddr = sqlite.getMacDb(root.gOldDevName)
        var req = { mac: root.gMacAddr, name: name, ip: ip, row: root.gDevTabCurrentRow }
        // A configuration a command flow started may still be running; it
        // refuses this one, and its answer must not be taken for ours.
        if (udpCtrl.setDevice(req.mac, req.ip) === false) {
            setDevDialog.pending = null
            setDevDialog.tipsText = qsTr("Setting IP failed, point set to retry！")
            setDevDialog.tipsVisible = true
            return
        }
        // The answer is matched to this request, whatever a command flow
        // configures meanwhile.
        setDevDialog.pending = req
    }

    // The device took the dialog's name and address: row and record follow,
    // the record keeping its other fields.
    function deviceConfigured() {
        var req = setDevDialog.pending
        if (!setDevDialog.visible || !req)
            return
        setDevDialog.pending = null
        namesInUse = null
        var kept = { port: "", mode: "", define_num: "", reso: "" }
        var count = sqlite.getDbTableIndex()
        for (var i = 1; i <= count; ++i) {
            if (sqlite.getInfoDb("mac", i) === req.mac) {
                for (var column in kept)
                    kept[column] = sqlite.getInfoDb(column, i)
                break
            }
        }
        // The row follows the record only once the record is written.
        if (!sqlite.insertDb(req.name, req.ip, req.mac, kept.port, kept.mode,
                             kept.define_num, kept.reso)) {
            var reason = sqlite.lastError()
            console.warn("device record not stored: " + reason)
            setDevDialog.tipsText = qsTr("Not stored: ") + reason
            setDevDialog.tipsVisible = true
            return
        }
        if (req.row < ipListModel.count) {
            ipListModel.setProperty(req.row, "name", req.name)
            ipListModel.setProperty(req.row, "ip", req.ip)
        }
        setDevDialog.close()
        devices.stored()
    }

    function randomAddress() {
        var fields = linkGrp.hostAddress().split(".")
        if (fields.length !== 4)
            return
        setDevDialog.ipEditText = fields[0] + "." + fields[1] + "." + fields[2] + "."
                + Math.floor(Math.random() * 150 + 100)
    }

    function testAddress() {
        var ip = dialogAddress()
        if (ip === null)
            return
        setDevDialog.tipsText = ""
        udpCtrl.pingIp(linkGrp.hostAddress(), ip)
    }

    // Highest row first, so that no removal moves a row still to go.
    function deleteSelected() {
        if (!root.gIdle)
            return
        var rows = selectedRows()
        if (rows.length === 0) {
            tipsDialog.tips("warning", qsTr("Select at least one device"))
            return
        }
        rows.sort(function (a, b) { return b - a })
        namesInUse = null
        storedMacs = null
        // One group: the rows go only when all their records have gone.
        var done = sqlite.transaction()
        // By the row's MAC, the key of its record: a name may repeat in the
        // file, and each of its rows is a device of its own.
        for (var i = 0; done && i < rows.length; ++i) {
            if (rows[i] >= ipListModel.count)
                continue
            var row = ipListModel.get(rows[i])
            done = row.mac ? sqlite.deleteDeviceMac(row.mac) : sqlite.deleteDb(row.name)
        }
        if (done)
            done = sqlite.commit()
        if (!done) {
            var reason = sqlite.lastError()
            sqlite.rollback()
            storeFailed("devices not deleted", reason)
            return
        }
        for (i = 0; i < rows.length; ++i) {
            if (rows[i] < ipListModel.count)
                ipListModel.remove(rows[i])
        }
        deviceTable.selection.clear()
        // The table holds what the file holds; a count that could not be
        // read would show as none.
        root.gDevNum = ipListModel.count
        devices.stored()
    }

    // The whole search, over all its turns, waits for another program's
    // lock of the file for one busy wait at most.
    function startSearch() {
        sqlite.beginSharedWait()
        searchStarting()
        udpCtrl.searchDevice()
    }

    // A search step: the progress bar grows by 0.05 up to 1.
    function searchProgress() {
        if (searchBar.progressValue < 1)
            searchBar.progressValue += 0.05
        else
            searchBar.progressValue = 1
    }

    // The search is over: its last replies are stored, the button works
    // again and the count is read afresh.
    function searchFinished() {
        if (waitingReplies.length > 0)
            storeTurn(-1)
        sqlite.endSharedWait()
        namesInUse = null
        if (refusedReplies > 0)
            console.warn("replies not added, Dev1 to Dev254 in use: " + refusedReplies)
        refusedReplies = 0
        // Only what is not in the file now: a device that a later turn
        // stored is no failure.
        var known = knownMacs()
        var unstored = Object.keys(unstoredMacs).filter(function (mac) { return !known[mac] }).length
        if (unstored > 0)
            storeFailed("found devices not stored: " + unstored, unstoredReason,
                        qsTr("Found devices not stored: ") + unstored)
        unstoredMacs = {}
        unstoredReason = ""
        searchBar.searchEnable = 0
        // The table holds what the file holds; counting the file again
        // would wait once more on a file another program holds.
        root.gDevNum = ipListModel.count
    }

    // Only the dialog's own request is answered in the dialog.
    function configurationFailed() {
        if (!setDevDialog.pending)
            return
        setDevDialog.pending = null
        setDevDialog.tipsText = qsTr("Setting IP failed, point set to retry！")
        setDevDialog.tipsVisible = true
    }

    function addressInUse() {
        setDevDialog.tipsText = qsTr("This IP is not available！")
        setDevDialog.tipsVisible = true
    }

    function addressFree() {
        setDevDialog.tipsText = qsTr("The IP available！")
        setDevDialog.tipsVisible = true
    }
}
