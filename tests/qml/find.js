// Lookups into a loaded document for the tests.
.pragma library

function kids(o) {
    // A dialog made on first use hangs off the holder that made it.
    if (o.make !== undefined && o.dialog !== undefined)
        return o.dialog ? [o.dialog] : []
    if (o.data !== undefined)
        return o.data
    if (o.children !== undefined)
        return o.children
    return []
}

// First object below root (depth first) whose objectName is name.
function object(root, name) {
    var list = kids(root)
    for (var i = 0; i < list.length; ++i) {
        var o = list[i]
        if (!o)
            continue
        if (o.objectName === name)
            return o
        var found = object(o, name)
        if (found)
            return found
    }
    return null
}

// First item below root whose text property equals text (buttons, labels).
function byText(root, text) {
    var list = kids(root)
    for (var i = 0; i < list.length; ++i) {
        var o = list[i]
        if (!o)
            continue
        if (o.text === text)
            return o
        var found = byText(o, text)
        if (found)
            return found
    }
    return null
}

// Whether the dialog of this objectName shows; false also while it has not
// been made (dialogs are made the first time they show).
function shown(root, name) {
    var d = object(root, name)
    return d !== null && d.visible
}

// Closes the dialog of this objectName if it was made.
function close(root, name) {
    var d = object(root, name)
    if (d)
        d.close()
}

// The row of entry index in the open popup list of a Controls 1 ComboBox.
function popupRow(box, index) {
    var content = box.__popup.__contentItem
    var list = content && content.item ? firstOfType(content.item, "QQuickListView") : null
    if (!list)
        return null
    var rows = list.contentItem.children
    var height = rows.length > 0 ? rows[0].height : 0
    for (var i = 0; i < rows.length; ++i) {
        if (rows[i].visible && height > 0 && Math.round(rows[i].y / height) === index)
            return rows[i]
    }
    return null
}

function firstOfType(root, type) {
    var list = kids(root)
    for (var i = 0; i < list.length; ++i) {
        var o = list[i]
        if (!o)
            continue
        if (String(o).indexOf(type) === 0)
            return o
        var found = firstOfType(o, type)
        if (found)
            return found
    }
    return null
}

// Picks entry index of a ComboBox as the operator does: "keys" moves there
// by the arrow keys on the focused box, its popup closed; "pointer" opens
// the popup by a click and clicks the entry. test is the calling TestCase.
function pick(test, box, index, how) {
    if (how === "keys") {
        box.forceActiveFocus()
        for (var n = 0; n < 20 && box.currentIndex !== index; ++n)
            test.keyClick(box.currentIndex < index ? Qt.Key_Down : Qt.Key_Up)
    } else {
        test.mouseClick(box)
        test.tryVerify(function () { return popupRow(box, index) !== null }, 2000,
                       "the popup lists entry " + index)
        var row = popupRow(box, index)
        // The new popup window passes the pointer on only once it is up:
        // move until the entry is hovered; the release then picks it.
        for (var k = 0; k < 20 && box.__popup.__currentIndex !== index; ++k) {
            test.mouseMove(row, row.width / 2 + k % 5, row.height / 2)
            test.wait(10)
        }
        test.compare(box.__popup.__currentIndex, index, "entry " + index + " hovered")
        test.mouseClick(row, row.width / 2, row.height / 2)
        test.tryCompare(box.__popup, "__popupVisible", false)
    }
    test.compare(box.currentIndex, index, "picked by " + how)
}
