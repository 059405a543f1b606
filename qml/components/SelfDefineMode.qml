import QtQuick 2.4
import QtQuick.Controls 1.4

// The stored modes: a list with "Default" first, then the names of the
// stored layouts of the current channel count. The box only reports what the
// operator asks for; the window applies, saves and deletes.
Item {
    id: selfDefineMode

    property alias listModel: modeItems
    property alias comboBox: previewCom
    // The name dialog's field and hint; the dialog is made the first time
    // "Save" is pressed and follows these.
    property string editText: ""
    property string tipsText: ""
    property bool tipsVisible: false
    property alias dialog: saveDialogMaker.dialog

    // Apply the current entry to the preview.
    signal updateChx()
    // "OK" or Enter in the name dialog.
    signal saveMode()
    // "Delete" with a stored mode current.
    signal delMode()
    // The list is being opened.
    signal listOpened()

    // The made dialog's field follows the name; its own cuts assign its text,
    // so a binding there would not last.
    onEditTextChanged: {
        if (dialog && dialog.edit.text !== editText)
            dialog.edit.text = editText
    }

    // Called once the current mode is gone from the store: drops its entry
    // and goes back to "Default".
    function removeCurrent() {
        var index = previewCom.currentIndex
        if (index <= 0)
            return
        modeItems.remove(index)
        previewCom.currentIndex = 0
    }

    ListModel {
        id: modeItems
        ListElement { text: "Default" }
    }

    ComboBox {
        id: previewCom
        objectName: "previewCom"
        x: 8
        width: parent.width - 16
        model: modeItems
        textRole: "text"

        // Flips with every change of the pressed state, so one opening and
        // closing of the popup applies the entry once, even an unchanged one.
        property int pressedFlag: 0
        // The box taking "Default" when it is created applies nothing.
        property bool textTaken: false

        onPressedChanged: {
            if (pressed)
                selfDefineMode.listOpened()
            pressedFlag = pressedFlag === 0 ? 1 : 0
            if (pressedFlag === 0)
                selfDefineMode.updateChx()
        }
        onCurrentTextChanged: {
            if (!textTaken) {
                textTaken = true
                return
            }
            pressedFlag = 0
            selfDefineMode.updateChx()
        }
    }

    Button {
        id: saveBtn
        objectName: "saveBtn"
        x: previewCom.x
        y: previewCom.y + previewCom.height + 6
        width: previewCom.width / 2 - 4
        text: qsTr("Save")
        onClicked: {
            selfDefineMode.tipsVisible = false
            var saveDialog = saveDialogMaker.make()
            saveDialog.open()
            selfDefineMode.editText = previewCom.currentText
            saveDialog.edit.selectAll()
            saveDialog.edit.forceActiveFocus()
        }
    }

    Button {
        id: delBtn
        objectName: "delBtn"
        x: saveBtn.x + saveBtn.width + 8
        y: saveBtn.y
        width: previewCom.x + previewCom.width - x
        text: qsTr("Delete")
        onClicked: {
            if (previewCom.currentIndex > 0)
                selfDefineMode.delMode()
            else
                delDialogMaker.make().open()
        }
    }

    DialogMaker {
        id: saveDialogMaker
        source: "SaveModeDialog.qml"
        dialogName: "saveDialog"
        onMade: {
            // The field reports every change, its own cuts among them,
            // before it first takes the name; later names reach it through
            // onEditTextChanged.
            var edit = dialog.edit
            edit.textChanged.connect(function () { selfDefineMode.editText = edit.text })
            edit.text = selfDefineMode.editText
            dialog.tipsText = Qt.binding(function () { return selfDefineMode.tipsText })
            dialog.tipsVisible = Qt.binding(function () { return selfDefineMode.tipsVisible })
            dialog.save.connect(selfDefineMode.saveMode)
        }
    }

    DialogMaker {
        id: delDialogMaker
        source: "DelModeDialog.qml"
        dialogName: "delDialog"
    }
}
