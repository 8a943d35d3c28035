/* Resizing of blocks (by default div, h1 and h3) in an editable page with the
 * mouse, the same way as pictures and tables: $(document).wysiwygResize(
 * {selector: "div, h1, h3"}). Needs jquery.webkitresize.js, loaded before it.
 * Part of TolvarNote's editor. */
(function ($) {
    "use strict";
    $.fn.wysiwygResize = function (options) {
        var selector = (options && options.selector) || "div";
        if (window.tolvarResize) {
            var parts = String(selector).split(",");
            for (var i = 0; i < parts.length; i += 1) {
                var s = parts[i].replace(/^\s+|\s+$/g, "");
                if (s) {
                    window.tolvarResize.selectors[s] = true;
                }
            }
        }
        return this;
    };
}(jQuery));
