INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag], [noteNum]) VALUES (lower(hex(randomblob(17))), 'root_id', 'Work', 2, 0, 0)
INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag], [noteNum]) VALUES (lower(hex(randomblob(17))), 'root_id', 'Home', 3, 0, 0)
INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag], [noteNum]) VALUES (lower(hex(randomblob(17))), 'root_id', 'Ideas', 4, 0, 0)
INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag], [noteNum]) VALUES (lower(hex(randomblob(17))), 'root_id', 'Journal', 5, 0, 0)
INSERT INTO [tag] ([uid], [name], [noteNum], [flag], [seq]) VALUES (lower(hex(randomblob(17))), 'Important', 0, 0, 1)
INSERT INTO [tag] ([uid], [name], [noteNum], [flag], [seq]) VALUES (lower(hex(randomblob(17))), 'To Do', 0, 0, 2)
INSERT INTO [taggroup] ([startUid], [endUid], [flag], [seq]) SELECT 'root_id', [uid], 0, 1 FROM [tag] WHERE [name] = 'Important'
INSERT INTO [taggroup] ([startUid], [endUid], [flag], [seq]) SELECT 'root_id', [uid], 0, 2 FROM [tag] WHERE [name] = 'To Do'
