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

    function loadDevices() {
        root.gDevNum = sqlite.getDbTableIndex()
        for (var i = 1; i <= root.gDevNum; ++i)
            ipListModel.append({ name: sqlite.getInfoDb("name", i),
                                 ip: sqlite.getInfoDb("ip", i),
                                 status: "Standby" })
    }

    // Four decimal numbers from 0 to 255: anything else would make the
    // configuration datagram or the ping carry something else than an address.
    function usableAddress(ip) {
        var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(ip)
        if (!m)
            return false
        for (var i = 1; i <= 4; ++i) {
            if (parseInt(m[i], 10) > 255)
                return false
        }
        return true
    }

    // A whole network answers a search within a few milliseconds, and all
    // of it is handled on this thread, where the search's own steps and
    // sockets run too. So a reply is handled at once only when it comes
    // alone; the rest of a burst waits for the following passes of the
    // event loop, handled for at most turnBudgetMs a pass. The devices of a
    // running search are stored in one group that reaches the file when the
    // search ends, and their rows join the table then: a sync of the file
    // per device, or the table's first rows, would hold the thread for as
    // long as they take.
    readonly property int turnBudgetMs: 10
    property var waitingReplies: []
    property bool inBurst: false
    property WallTimer nextTurn: WallTimer {
        interval: 0
        onTriggered: devices.handleWaitingReplies(devices.turnBudgetMs)
    }
    // Rows of the running search's new devices, in the order found.
    property var foundRows: []
    // Whether the running search's devices are written as one group.
    property bool storeGrouped: false
    // Names in use, made from the table and the rows still to come at the
    // first new device, so that a reply costs one lookup and not a pass
    // over every row; null between searches and after a rename or "Del".
    property var namesInUse: null
    // Replies of the running search left out for want of a free name.
    property int refusedReplies: 0

    function addFoundDevice(devInfo) {
        if (inBurst) {
            waitingReplies.push(devInfo)
            return
        }
        inBurst = true
        nextTurn.restart()
        storeFoundDevice(devInfo)
    }

    // Handles waiting replies for up to budgetMs (all of them when it is
    // negative); the burst is over once none waits at the next pass.
    function handleWaitingReplies(budgetMs) {
        var start = Date.now()
        var handled = waitingReplies.length > 0
        while (waitingReplies.length > 0 && (budgetMs < 0 || Date.now() - start < budgetMs))
            storeFoundDevice(waitingReplies.shift())
        if (handled)
            nextTurn.restart()
        else
            inBurst = false
    }

    function addRows(rows) {
        if (rows.length === 0)
            return
        ipListModel.append(rows)
        tipsRect.tips(qsTr("Locate Device"))
    }

    // A device found by a search ("ip,mac,port") is stored under the first
    // free name unless its MAC is known already. Only Dev1 to Dev254 are
    // given out: with all of them in use the device is left out, so that a
    // flood of replies cannot fill the table.
    function storeFoundDevice(devInfo) {
        var fields = devInfo.split(",")
        var ip = fields[0]
        var mac = fields.length > 1 ? fields[1] : ""
        var port = fields.length > 2 ? fields[2] : ""
        if (sqlite.searchDb("mac", mac) === mac)
            return
        if (!namesInUse) {
            namesInUse = Object.create(null)
            for (var i = 0; i < ipListModel.count; ++i)
                namesInUse[ipListModel.get(i).name] = true
            for (i = 0; i < foundRows.length; ++i)
                namesInUse[foundRows[i].name] = true
        }
        var name = ""
        for (var n = 1; n <= 254; ++n) {
            if (!namesInUse["Dev" + n]) {
                name = "Dev" + n
                break
            }
        }
        if (name === "") {
            refusedReplies += 1
            return
        }
        var searching = searchBar.searchEnable === 1
        if (searching && !storeGrouped)
            storeGrouped = sqlite.transaction()
        // Stored at once, so that the device's next reply finds its MAC.
        sqlite.insertDb(name, ip, mac, port, "", "", "")
        namesInUse[name] = true
        var row = { name: name, ip: ip, status: "Standby" }
        if (searching)
            foundRows.push(row)
        else
            addRows([row])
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
        if (!root.gIdle)
            return
        var name = setDevDialog.nameEditText
        var ip = setDevDialog.ipEditText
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
        if (!usableAddress(ip)) {
            setDevDialog.tipsText = qsTr("This IP is not available！")
            setDevDialog.tipsVisible = true
            return
        }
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
        if (req.row < ipListModel.count) {
            ipListModel.setProperty(req.row, "name", req.name)
            ipListModel.setProperty(req.row, "ip", req.ip)
        }
        var kept = { port: "", mode: "", define_num: "", reso: "" }
        var count = sqlite.getDbTableIndex()
        for (var i = 1; i <= count; ++i) {
            if (sqlite.getInfoDb("mac", i) === req.mac) {
                for (var column in kept)
                    kept[column] = sqlite.getInfoDb(column, i)
                break
            }
        }
        if (sqlite.insertDb(req.name, req.ip, req.mac, kept.port, kept.mode,
                            kept.define_num, kept.reso))
            setDevDialog.close()
    }

    function randomAddress() {
        var fields = linkGrp.hostAddress().split(".")
        if (fields.length !== 4)
            return
        setDevDialog.ipEditText = fields[0] + "." + fields[1] + "." + fields[2] + "."
                + Math.floor(Math.random() * 150 + 100)
    }

    function testAddress() {
        var ip = setDevDialog.ipEditText
        if (!usableAddress(ip)) {
            setDevDialog.tipsText = qsTr("This IP is not available！")
            setDevDialog.tipsVisible = true
            return
        }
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
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i] >= ipListModel.count)
                continue
            sqlite.deleteDb(ipListModel.get(rows[i]).name)
            ipListModel.remove(rows[i])
        }
        deviceTable.selection.clear()
        root.gDevNum = sqlite.getDbTableIndex()
    }

    // A search step: the progress bar grows by 0.05 up to 1.
    function searchProgress() {
        if (searchBar.progressValue < 1)
            searchBar.progressValue += 0.05
        else
            searchBar.progressValue = 1
    }

    // The search is over: its devices reach the file, the button works again
    // and the count is read afresh.
    function searchFinished() {
        handleWaitingReplies(-1)
        if (storeGrouped) {
            storeGrouped = false
            sqlite.commit()
        }
        var rows = foundRows
        foundRows = []
        addRows(rows)
        namesInUse = null
        if (refusedReplies > 0)
            console.warn("replies not added, Dev1 to Dev254 in use: " + refusedReplies)
        refusedReplies = 0
        searchBar.searchEnable = 0
        root.gDevNum = sqlite.getDbTableIndex()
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
