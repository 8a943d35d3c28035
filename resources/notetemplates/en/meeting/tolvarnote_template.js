// Runs once when a note is made from this template: the note is "this",
// the template the one argument. Puts today's date into the title and the
// page, then saves the note.
(function (template) {
    var now = new Date();
    var two = function (n) { return (n < 10 ? '0' : '') + n; };
    var days = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
    var months = ['January', 'February', 'March', 'April', 'May', 'June', 'July',
                  'August', 'September', 'October', 'November', 'December'];
    var day = now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate());
    var longDay = days[now.getDay()] + ', ' + now.getDate() + ' ' + months[now.getMonth()] + ' '
                  + now.getFullYear();
    this.name = 'Meeting ' + day;
    this.content = this.content.replace(/tolvarnote_longdate/g, longDay).replace(/tolvarnote_date/g, day);
    this.saveNote(true);
})
