.pragma library

// Placing the channel windows on the preview. Nothing is kept here between
// calls: every function works on the items it is given.
//
// The layout area is the preview less 4 pixels on every side; it stands for
// the whole output picture. A and B are its width and height.

// Preset layouts. Each gives, for a layout area of A x B, the windows it shows
// as [channel, x, y, width, height], in the order they are set. Only plain
// arithmetic on A, B and the values named before: the picture script reads
// these functions to draw the preset buttons.
function singleLayout(n, A, B) {
    return [[n, 4, 4, A, B]];
}

function fourAverageLayout(A, B) {
    var a = A / 2, b = B / 2;
    return [[1, 4, 4, a, b], [2, 4 + a, 4, A - a, b],
            [3, 4, 4 + b, a, B - b], [4, 4 + a, 4 + b, A - a, B - b]];
}

function twoSplitV12Layout(A, B) {
    var a = Math.floor(A / 2);
    return [[1, 4, 4, a, B], [2, 4 + a, 4, a, B]];
}

function twoSplitH12Layout(A, B) {
    var b = Math.floor(B / 2);
    return [[1, 4, 4, A, b], [2, 4, 4 + b, A, b]];
}

function left1right2Layout(A, B) {
    var a = Math.floor(2 * A / 3) - 1, c = A - a, b = Math.floor(B / 2);
    return [[1, 4, 4, a, B], [2, 4 + a, 4, c, b], [3, 4 + a, 4 + b, c, b]];
}

function top1bottom2Layout(A, B) {
    var b = 2 * B / 3;
    return [[1, 4, 4, A, b], [2, 4, 4 + b, A / 2, B - b],
            [3, 4 + A / 2, 4 + b, A - A / 2, B - b]];
}

function left2right1Layout(A, B) {
    var a = Math.floor(A / 3) + 1, b = Math.floor(B / 2);
    return [[2, 4, 4, a, b], [3, 4, 4 + b, a, B - b], [1, 4 + a, 4, A - a, B]];
}

function leftTopLayout(A, B) {
    return [[1, 4 + Math.floor(A / 12), 4 + Math.floor(B / 6), Math.floor(A / 3), Math.floor(B / 3)],
            [2, 4, 4, A, B]];
}

function twoSmallLayout(A, B) {
    return [[1, 4 + A / 12, 4 + B / 2, A / 3, B / 3],
            [2, 4 + 7 * A / 12, 4 + B / 2, A / 3, B / 3],
            [3, 4, 4, A, B]];
}

function left3right1Layout(A, B) {
    var a = Math.floor(A / 3) + 1, b = Math.floor(B / 3) + 1;
    return [[2, 4, 4, a, b], [3, 4, 4 + b, a, b], [4, 4, 4 + 2 * b, a, B - 2 * b],
            [1, 4 + a, 4, A - a, B]];
}

function top1bottom3Layout(A, B) {
    var b = 2 * B / 3, c = A / 3;
    return [[1, 4, 4, A, b], [2, 4, 4 + b, c, B - b], [3, 4 + c, 4 + b, c, B - b],
            [4, 4 + 2 * c, 4 + b, A - 2 * c, B - b]];
}

function top2bottom1Layout(A, B) {
    return [[2, 4, 4, A / 2, B / 2], [3, 4 + A / 2, 4, A - A / 2, B / 2],
            [1, 4 + A / 4, 4 + B / 2, A / 2 + 2, B - B / 2]];
}

function eightAverageLayout(A, B) {
    var a = A / 4, b = B / 2;
    return [[1, 4, 4, a, b], [2, 4 + a, 4, a, b], [3, 4 + 2 * a, 4, a, b],
            [4, 4 + 3 * a, 4, A - 3 * a, b],
            [5, 4, 4 + b, a, B - b], [6, 4 + a, 4 + b, a, B - b], [7, 4 + 2 * a, 4 + b, a, B - b],
            [8, 4 + 3 * a, 4 + b, A - 3 * a, B - b]];
}

function big1Small5Layout(A, B) {
    var a = Math.floor(2 * A / 3) - 1, c = A - a, b = Math.floor(2 * B / 3), d = Math.floor(B / 3);
    return [[1, 4, 4, a, b], [2, 4 + a, 4, c, d], [3, 4 + a, 4 + d, c, b - d],
            [4, 4 + a, 4 + b, c, B - b], [6, 4, 4 + b, c, B - b], [5, 4 + c, 4 + b, A - 2 * c, B - b]];
}

function big1Small7Layout(A, B) {
    var a = Math.floor(3 * A / 4), c = A - a, b = Math.floor(3 * B / 4), d = Math.floor(B / 4);
    return [[1, 4, 4, a, b], [2, 4 + a, 4, c, d], [3, 4 + a, 4 + d, c, d],
            [5, 4 + a, 4 + b, c, B - b], [4, 4 + a, 4 + 2 * d, c, b - 2 * d],
            [8, 4, 4 + b, c, B - b], [7, 4 + c, 4 + b, c, B - b], [6, 4 + 2 * c, 4 + b, A - 3 * c, B - b]];
}

function sixAverageLayout(A, B) {
    var a = Math.floor(A / 3) + 1, b = Math.floor(B / 2);
    return [[1, 4, 4, a, b], [2, 4 + a, 4, a, b], [3, 4 + 2 * a, 4, A - 2 * a, B - b],
            [4, 4, 4 + B - b, a, B - b], [5, 4 + a, 4 + B - b, a, B - b],
            [6, 4 + 2 * a, 4 + B - b, A - 2 * a, b]];
}

function nineAverageLayout(A, B) {
    var a = Math.floor(A / 3) + 1, b = Math.floor(B / 3);
    return [[1, 4, 4, a, b], [2, 4 + a, 4, a, b], [3, 4 + 2 * a, 4, A - 2 * a, b],
            [4, 4, 4 + b, a, b], [5, 4 + a, 4 + b, a, b], [6, 4 + 2 * a, 4 + b, A - 2 * a, b],
            [7, 4, 4 + 2 * b, a, B - 2 * b], [8, 4 + a, 4 + 2 * b, a, B - 2 * b],
            [9, 4 + 2 * a, 4 + 2 * b, A - 2 * a, B - 2 * b]];
}

// The preset applied by each key of the preset buttons: [operation, layout, channel]
// (the channel only for the single-window layouts).
var presets4ch = [
    ["rectChannel1", "singleLayout", 1], ["rectChannel2", "singleLayout", 2],
    ["rectChannel3", "singleLayout", 3], ["rectChannel4", "singleLayout", 4],
    ["rectFourAverage", "fourAverageLayout"], ["rectTwoSplit_v12", "twoSplitV12Layout"],
    ["rectTwoSplit_h12", "twoSplitH12Layout"], ["rectLeft1right2", "left1right2Layout"],
    ["rectTop1bottom2", "top1bottom2Layout"], ["rectLeft2right1", "left2right1Layout"],
    ["rectLeftTop", "leftTopLayout"], ["rectTwoSmall", "twoSmallLayout"],
    ["rectLeft3right1", "left3right1Layout"], ["rectTop1bottom3_2", "top1bottom3Layout"],
    ["rectTop2bottom1", "top2bottom1Layout"]
];

var presets9ch = [
    ["rectChannel1", "singleLayout", 1], ["rectChannel2", "singleLayout", 2],
    ["rectChannel3", "singleLayout", 3], ["rectEightAverage", "eightAverageLayout"],
    ["rectFourAverage", "fourAverageLayout"], ["rectChannel4", "singleLayout", 4],
    ["rectChannel5", "singleLayout", 5], ["rectChannel6", "singleLayout", 6],
    ["rectBig1Small5", "big1Small5Layout"], ["rectBig1Small7", "big1Small7Layout"],
    ["rectChannel7", "singleLayout", 7], ["rectChannel8", "singleLayout", 8],
    ["rectChannel9", "singleLayout", 9], ["rectSixAverage", "sixAverageLayout"],
    ["rectNineAverage", "nineAverageLayout"]
];

var layoutFunctions = {
    singleLayout: singleLayout, fourAverageLayout: fourAverageLayout,
    twoSplitV12Layout: twoSplitV12Layout, twoSplitH12Layout: twoSplitH12Layout,
    left1right2Layout: left1right2Layout, top1bottom2Layout: top1bottom2Layout,
    left2right1Layout: left2right1Layout, leftTopLayout: leftTopLayout,
    twoSmallLayout: twoSmallLayout, left3right1Layout: left3right1Layout,
    top1bottom3Layout: top1bottom3Layout, top2bottom1Layout: top2bottom1Layout,
    eightAverageLayout: eightAverageLayout, big1Small5Layout: big1Small5Layout,
    big1Small7Layout: big1Small7Layout, sixAverageLayout: sixAverageLayout,
    nineAverageLayout: nineAverageLayout
};

// The windows of a preset entry for a preview of w x h.
function presetWindows(entry, w, h) {
    var A = w - 8, B = h - 8;
    var f = layoutFunctions[entry[1]];
    return entry.length > 2 ? f(entry[2], A, B) : f(A, B);
}

function windowsOf(args, first) {
    return Array.prototype.slice.call(args, first);
}

// Shows the windows a layout names and hides the other given windows (which
// resets them), then sets the geometry of the shown ones in layout order.
function place(chs, windows) {
    var shown = {};
    for (var i = 0; i < windows.length; ++i)
        shown[windows[i][0]] = true;
    for (var n = 0; n < chs.length; ++n)
        chs[n].visible = shown[n + 1] === true;
    for (var k = 0; k < windows.length; ++k) {
        var w = windows[k];
        chXYWH(chs[w[0] - 1], w[1], w[2], w[3], w[4]);
    }
}

function applyPreset(entry, disp, chs) {
    place(chs, presetWindows(entry, disp.width, disp.height));
}

// Applies the preset of a button key (0 to 14) for 4 channels: windows 1 to 4
// are given, and windows 5 to 9 when a 4-channel preset is to hide them too.
function applyPreset4ch(key, disp, ch1, ch2, ch3, ch4) {
    var entry = presets4ch[key];
    var chs = windowsOf(arguments, 2);
    // Apart from the single-window ones and the 2 x 2 split, the 4-channel
    // presets leave windows 5 to 9 as they are.
    if (key > 4)
        chs = chs.slice(0, 4);
    applyPreset(entry, disp, chs);
}

function applyPreset9ch(key, disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) {
    applyPreset(presets9ch[key], disp, windowsOf(arguments, 2));
}

function singlePreset(n, args) {
    applyPreset(["rectChannel" + n, "singleLayout", n], args[0], windowsOf(args, 1));
}

function rectChannel1(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(1, arguments); }
function rectChannel2(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(2, arguments); }
function rectChannel3(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(3, arguments); }
function rectChannel4(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(4, arguments); }
function rectChannel5(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(5, arguments); }
function rectChannel6(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(6, arguments); }
function rectChannel7(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(7, arguments); }
function rectChannel8(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(8, arguments); }
function rectChannel9(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { singlePreset(9, arguments); }

function namedPreset(name, args) {
    var all = presets4ch.concat(presets9ch);
    for (var i = 0; i < all.length; ++i) {
        if (all[i][0] === name) {
            applyPreset(all[i], args[0], windowsOf(args, 1));
            return;
        }
    }
}

// Windows 5 to 9 are hidden when they are given.
function rectFourAverage(disp, ch1, ch2, ch3, ch4) { namedPreset("rectFourAverage", arguments); }

// 4-channel presets: windows 1 to 4 only.
function rectTwoSplit_v12(disp, ch1, ch2, ch3, ch4) { namedPreset("rectTwoSplit_v12", arguments); }
function rectTwoSplit_h12(disp, ch1, ch2, ch3, ch4) { namedPreset("rectTwoSplit_h12", arguments); }
function rectLeft1right2(disp, ch1, ch2, ch3, ch4) { namedPreset("rectLeft1right2", arguments); }
function rectTop1bottom2(disp, ch1, ch2, ch3, ch4) { namedPreset("rectTop1bottom2", arguments); }
function rectLeft2right1(disp, ch1, ch2, ch3, ch4) { namedPreset("rectLeft2right1", arguments); }
function rectLeftTop(disp, ch1, ch2, ch3, ch4) { namedPreset("rectLeftTop", arguments); }
function rectTwoSmall(disp, ch1, ch2, ch3, ch4) { namedPreset("rectTwoSmall", arguments); }
function rectLeft3right1(disp, ch1, ch2, ch3, ch4) { namedPreset("rectLeft3right1", arguments); }
function rectTop1bottom3_2(disp, ch1, ch2, ch3, ch4) { namedPreset("rectTop1bottom3_2", arguments); }
function rectTop2bottom1(disp, ch1, ch2, ch3, ch4) { namedPreset("rectTop2bottom1", arguments); }

// 9-channel presets.
function rectEightAverage(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { namedPreset("rectEightAverage", arguments); }
function rectSixAverage(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { namedPreset("rectSixAverage", arguments); }
function rectNineAverage(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { namedPreset("rectNineAverage", arguments); }
function rectBig1Small5(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { namedPreset("rectBig1Small5", arguments); }
function rectBig1Small7(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) { namedPreset("rectBig1Small7", arguments); }

// Clamps every given window, shown or hidden, to at least 8 x 8, at most the
// layout area, and inside it.
function restrictField(disp, chs) {
    var W = disp.width, H = disp.height;
    for (var i = 0; i < chs.length; ++i) {
        var ch = chs[i];
        if (ch.height < 8)
            ch.height = 8;
        else if (ch.height + 8 > H)
            ch.height = H - 8;
        if (ch.width < 8)
            ch.width = 8;
        else if (ch.width + 8 > W)
            ch.width = W - 8;
        if (ch.x < 4)
            ch.x = 4;
        else if (ch.x + ch.width + 4 > W)
            ch.x = W - ch.width - 4;
        if (ch.y < 4)
            ch.y = 4;
        else if (ch.y + ch.height + 4 > H)
            ch.y = H - ch.height - 4;
    }
}

function restrictField4ch(disp, ch1, ch2, ch3, ch4) {
    restrictField(disp, [ch1, ch2, ch3, ch4]);
}

function restrictField9ch(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) {
    restrictField(disp, [ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9]);
}

// scale = (old preview size - 8) / (new preview size - 8).
function stretchWidth(scale, ch1, ch2, ch3, ch4) {
    var chs = windowsOf(arguments, 1);
    for (var i = 0; i < chs.length; ++i) {
        if (chs[i] === undefined)
            continue;
        chs[i].x = (chs[i].x - 4) / scale + 4;
        chs[i].width = chs[i].width / scale;
    }
}

function stretchHeight(scale, ch1, ch2, ch3, ch4) {
    var chs = windowsOf(arguments, 1);
    for (var i = 0; i < chs.length; ++i) {
        if (chs[i] === undefined)
            continue;
        chs[i].y = (chs[i].y - 4) / scale + 4;
        chs[i].height = chs[i].height / scale;
    }
}

// A window read from a scene layout string or a stored mode is shown only
// when it is at least 33 x 33.
function applyVisibility(chs) {
    for (var i = 0; i < chs.length; ++i)
        chs[i].visible = chs[i].width >= 33 && chs[i].height >= 33;
}

// Shows a scene layout string: x, y, w, h of each window, then the resolution
// code and the preview size it was made on.
function updateCoord(coord, disp, chs, resoCom) {
    var N = chs.length;
    var f = String(coord).split(",");
    var code = Number(f[4 * N]);
    if (code === Math.floor(code) && code >= 0 && code <= 3)
        resoCom.currentIndex = 3 - code;
    // Fractions stay: a layout read from a device lies between preview
    // pixels, and rounding it here would move it on the next Set.
    for (var n = 0; n < N; ++n) {
        chXYWH(chs[n], Number(f[4 * n]), Number(f[4 * n + 1]),
               Number(f[4 * n + 2]), Number(f[4 * n + 3]));
    }
    var W0 = Math.floor(Number(f[4 * N + 1]));
    var H0 = Math.floor(Number(f[4 * N + 2]));
    if (N === 9)
        console.log(W0, H0);
    applyVisibility(chs);
    stretchWidth.apply(null, [(W0 - 8) / (disp.width - 8)].concat(chs));
    stretchHeight.apply(null, [(H0 - 8) / (disp.height - 8)].concat(chs));
    restrictField(disp, chs);
}

function updateCoord4ch(coord, disp, ch1, ch2, ch3, ch4, resoCom) {
    updateCoord(coord, disp, [ch1, ch2, ch3, ch4], resoCom);
}

function updateCoord9ch(coord, disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9, resoCom) {
    updateCoord(coord, disp, [ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9], resoCom);
}

// Shows a stored mode (name, preview size, then x, y, w, h of each window) or,
// with "Default" current, the default layout. Rescaling is the caller's.
function updataToDispRect(com, modeInfo, chs) {
    var N = chs.length;
    var f = String(modeInfo).split(",");
    // A mode that is not in the store (empty text) would give every window
    // a geometry that is not a number.
    if (f.length < 4 * N + 3)
        return;
    for (var n = 0; n < N; ++n) {
        chXYWH(chs[n], Number(f[4 * n + 3]), Number(f[4 * n + 4]),
               Number(f[4 * n + 5]), Number(f[4 * n + 6]));
    }
    applyVisibility(chs);
}

function updataToDispRect4ch(com, modeInfo, disp, ch1, ch2, ch3, ch4) {
    if (com.currentIndex > 0)
        updataToDispRect(com, modeInfo, [ch1, ch2, ch3, ch4]);
    else
        rectFourAverage(disp, ch1, ch2, ch3, ch4);
}

function updataToDispRect9ch(com, modeInfo, disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) {
    if (com.currentIndex > 0)
        updataToDispRect(com, modeInfo, [ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9]);
    else
        rectNineAverage(disp, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9);
}

// Swaps place, size and shown flag of two windows (numbers 1 to 9).
function exchangeChx(oldChxNum, newChxNum, ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8, ch9) {
    var chs = windowsOf(arguments, 2);
    var a = chs[oldChxNum - 1], b = chs[newChxNum - 1];
    if (a === undefined || b === undefined || a === b)
        return;
    var old = { x: a.x, y: a.y, width: a.width, height: a.height, visible: a.visible };
    chXYWH(a, b.x, b.y, b.width, b.height);
    a.visible = b.visible;
    chXYWH(b, old.x, old.y, old.width, old.height);
    b.visible = old.visible;
}

// Gives the first window keyboard focus and takes it from the others.
function rectFocus(chx) {
    var others = windowsOf(arguments, 1);
    for (var i = 0; i < others.length; ++i)
        others[i].focus = false;
    chx.forceActiveFocus();
}

function chXYWH(chx, x, y, w, h) {
    chx.x = x;
    chx.y = y;
    chx.width = w;
    chx.height = h;
}
