import QtQuick 2.4
import "../components/modeCoord.js" as ModeJs

// The stored modes of the current channel count: the list, applying an entry
// to the preview, saving the preview under a name and deleting an entry. The
// window creates one and hands it the mode box, the store and the preview.
QtObject {
    id: modeFlow

    // The window, whose scale properties applying a mode writes.
    property var root
    property var sqlite
    // The mode box (list, field, hint and name dialog).
    property var view
    property var channelCom
    // The preview with its nine channel windows.
    property var displayRect
    property var channelWindows: []
    property var tipsDialog

    // Read from the box each time: while the box reports a pick from its
    // popup, bindings on its index still hold the old count.
    function nine() { return channelCom.currentIndex === 1 }

    // The list of the current channel count could not be read: it holds
    // "Default" alone, which does not mean that no mode is stored. It is read
    // again when it is opened or the next write reaches the file.
    property bool listUnread: false

    // "Default", then the stored modes of the current channel count in store
    // order; "Default" becomes current. failedWrite ({ what, reason }) is a
    // write of the same press that the store refused, earlier the lines of
    // other failures of the press: one notice tells them all.
    function fillModeList(failedWrite, earlier) {
        view.listModel.clear()
        view.listModel.append({ text: "Default" })
        var listError = appendStoredNames()
        view.comboBox.currentIndex = 0
        shownName = "Default"
        var lines = earlier ? earlier.slice() : []
        if (failedWrite) {
            console.warn(failedWrite.what + ": " + failedWrite.reason)
            lines.push(qsTr("Not stored: ") + failedWrite.reason)
        }
        if (listError !== "")
            lines.push(qsTr("Stored modes not read: ") + listError)
        if (lines.length > 0)
            tipsDialog.tips("warning", lines.join("\n"))
    }

    // Gives the store's reason when the names could not be read, else "".
    function appendStoredNames() {
        var list = nine() ? sqlite.readModeNames9ch() : sqlite.readModeNames4ch()
        listUnread = list.error !== ""
        if (listUnread) {
            console.warn("stored modes not read: " + list.error)
            return list.error
        }
        for (var i = 0; i < list.names.length; ++i) {
            // An unreadable row is left out rather than listed blank.
            if (list.names[i] !== "")
                view.listModel.append({ text: list.names[i] })
        }
        return ""
    }

    // An unread list is read again, its failure told already: "Default"
    // stays current and is not applied again.
    function readAgain() {
        if (!listUnread || view.comboBox.currentIndex > 0)
            return
        while (view.listModel.count > 1)
            view.listModel.remove(view.listModel.count - 1)
        appendStoredNames()
    }

    // A write reached the file: the file answers again.
    function storeSucceeded() { readAgain() }

    function windows() {
        return nine() ? channelWindows : channelWindows.slice(0, 4)
    }

    // A write the store refused is told with the store's reason.
    function failureText(text) {
        var reason = sqlite.lastError()
        return reason === "" ? text : text + " " + reason
    }

    function showTips(text) {
        view.tipsText = text
        view.tipsVisible = true
    }

    // The entry whose layout the preview shows: the box goes back to it when
    // the chosen one cannot be read.
    property string shownName: "Default"
    property bool goingBack: false
    property bool toldThisTurn: false

    // Once the pick is over: the box is not changed from within its own
    // change of entry.
    function goBack() { Qt.callLater(goBackNow) }

    function goBackNow() {
        var index = 0
        for (var i = 1; i < view.listModel.count; ++i) {
            if (view.listModel.get(i).text === shownName)
                index = i
        }
        goingBack = true
        view.comboBox.currentIndex = index
        goingBack = false
    }

    // A stored mode is shown as saved, then rescaled from the preview it was
    // saved on and kept inside the layout area.
    function apply() {
        if (goingBack)
            return
        var ch = channelWindows
        var name = view.comboBox.currentText
        var read = nine() ? sqlite.readMode9ch(name) : sqlite.readMode4ch(name)
        // "Default" is no stored mode: its layout needs nothing from the file.
        if (read.error !== "" && view.comboBox.currentIndex > 0) {
            console.warn("stored mode not read: " + read.error)
            // One pick applies twice, as the list closes and as its entry
            // changes: it is told once.
            if (!toldThisTurn) {
                toldThisTurn = true
                Qt.callLater(function () { modeFlow.toldThisTurn = false })
                tipsDialog.tips("warning", qsTr("Stored mode not read: ") + read.error)
            }
            goBack()
            return
        }
        var modeInfo = read.info
        shownName = name
        if (nine())
            ModeJs.updataToDispRect9ch(view.comboBox, modeInfo, displayRect, ch[0], ch[1], ch[2], ch[3],
                                       ch[4], ch[5], ch[6], ch[7], ch[8])
        else
            ModeJs.updataToDispRect4ch(view.comboBox, modeInfo, displayRect, ch[0], ch[1], ch[2], ch[3])
        if (modeInfo === "")
            return
        var fields = modeInfo.split(",")
        root.gScaleWidth = (Number(fields[1]) - 8) / (displayRect.width - 8)
        root.gScaleHeight = (Number(fields[2]) - 8) / (displayRect.height - 8)
        ModeJs.stretchWidth(root.gScaleWidth, ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7], ch[8])
        ModeJs.stretchHeight(root.gScaleHeight, ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7], ch[8])
        ModeJs.restrictField9ch(displayRect, ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7], ch[8])
    }

    function save() {
        var name = view.editText
        if (name === "") {
            showTips(qsTr("Cannot be saved to null！"))
            return
        }
        // The stored text separates its fields by commas: such a name could
        // never be read back into its windows.
        if (name.indexOf(",") >= 0) {
            showTips(qsTr("A name cannot contain \",\"！"))
            return
        }
        var found = nine() ? sqlite.searchMode9ch("name", name) : sqlite.searchMode4ch("name", name)
        if (name === "Default" || found === name) {
            showTips(qsTr("This pattern already exists！"))
            return
        }
        var args = [name, displayRect.width, displayRect.height]
        var chs = windows()
        for (var i = 0; i < chs.length; ++i)
            args.push(chs[i].x, chs[i].y, chs[i].width, chs[i].height)
        var saved = nine() ? sqlite.saveMode9ch.apply(sqlite, args)
                           : sqlite.saveMode4ch.apply(sqlite, args)
        if (!saved) {
            console.warn("stored mode not saved: " + sqlite.lastError())
            showTips(failureText(qsTr("Save failed！")))
            return
        }
        view.tipsVisible = false
        // An unread list is read again instead, and so shows the new mode
        // with the others.
        if (listUnread)
            readAgain()
        else
            view.listModel.append({ text: name })
        view.dialog.close()
    }

    function remove() {
        var name = view.comboBox.currentText
        var deleted = nine() ? sqlite.deleteMode9ch(name) : sqlite.deleteMode4ch(name)
        if (deleted)
            view.removeCurrent()
        else {
            console.warn("stored mode not deleted: " + sqlite.lastError())
            tipsDialog.tips("warning", failureText(qsTr("Delete failed！")))
        }
    }
}
