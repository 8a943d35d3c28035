/* Resizing of pictures, tables and table cells in an editable page with the
 * mouse: a drag on the bottom-right corner of the element sets its width and
 * height. Plug-ins: $(document).webkitimageresize(), .webkittableresize(),
 * .webkittdresize(). The handlers are installed once per page; calling the
 * plug-ins again only adds their elements. Part of TolvarNote's editor. */
(function ($, window, document) {
    "use strict";
    var state = window.tolvarResize;
    if (!state) {
        state = window.tolvarResize = { selectors: {}, installed: false, drag: null, changed: 0 };
    }

    function matches(el, selector) {
        var m = el.matches || el.webkitMatchesSelector;
        return m ? m.call(el, selector) : false;
    }

    function resizable(el) {
        for (var s in state.selectors) {
            if (state.selectors.hasOwnProperty(s) && matches(el, s)) {
                return true;
            }
        }
        return false;
    }

    function nearCorner(el, e) {
        var r = el.getBoundingClientRect();
        return e.clientX >= r.right - 10 && e.clientX <= r.right + 3
            && e.clientY >= r.bottom - 10 && e.clientY <= r.bottom + 3;
    }

    // The innermost resizable element whose corner is under the mouse.
    function target(e) {
        for (var el = e.target; el && el.nodeType === 1 && el !== document.body; el = el.parentNode) {
            if (resizable(el) && nearCorner(el, e)) {
                return el;
            }
        }
        return null;
    }

    function install() {
        if (state.installed) {
            return;
        }
        state.installed = true;
        document.addEventListener("mousedown", function (e) {
            if (e.button !== 0) {
                return;
            }
            var el = target(e);
            if (!el) {
                return;
            }
            var r = el.getBoundingClientRect();
            state.drag = { el: el, x: e.clientX, y: e.clientY, w: r.width, h: r.height };
            e.preventDefault();
            e.stopPropagation();
        }, true);
        document.addEventListener("mousemove", function (e) {
            var d = state.drag;
            if (!d) {
                return;
            }
            d.el.style.width = Math.max(8, Math.round(d.w + e.clientX - d.x)) + "px";
            d.el.style.height = Math.max(8, Math.round(d.h + e.clientY - d.y)) + "px";
            e.preventDefault();
        }, true);
        document.addEventListener("mouseup", function () {
            if (state.drag) {
                state.drag = null;
                state.changed += 1;
            }
        }, true);
    }

    function plugin(selector) {
        return function () {
            state.selectors[selector] = true;
            install();
            return this;
        };
    }

    $.fn.webkitimageresize = plugin("img");
    $.fn.webkittableresize = plugin("table");
    $.fn.webkittdresize = plugin("td");
}(jQuery, window, document));
