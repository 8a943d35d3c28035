CREATE TABLE [category] (
        [uid]            TEXT(36) PRIMARY KEY NOT NULL UNIQUE,
        [parentUid]      VARCHAR(36),
        [name]           VARCHAR(512) NOT NULL,
        [icon]           VARCHAR(512),
        [desc]           TEXT,
        [seq]            INT DEFAULT 0,
        [flag]           INTEGER,
        [passwd]         TEXT(128),
        [noteNum]        INT,
        [style]          TEXT,
        [userdata]       TEXT,
        [script]         TEXT,
        [nameabbr]       VARCHAR(64)
);@$

CREATE TABLE [tag] (
        [uid]            VARCHAR(36) PRIMARY KEY NOT NULL UNIQUE,
        [name]           VARCHAR(512),
        [desc]           TEXT,
        [noteNum]        INT DEFAULT 0,
        [flag]           INTEGER,
        [style]          TEXT,
        [seq]            INT,
        [icon]           VARCHAR(512),
        [userData]       TEXT,
        [script]         TEXT,
        [nameabbr]       VARCHAR(64)
);@$

CREATE TABLE [note] (
        [uid]            VARCHAR(36) PRIMARY KEY DESC NOT NULL UNIQUE,
        [content]        TEXT,
        [digest]         TEXT,
        [title]          VARCHAR(512),
        [contenttype]    INT DEFAULT 0,
        [style]          TEXT,
        [categoryId]     VARCHAR(36),
        [categoryseq]    INT DEFAULT 0,
        [createtime]     DATETIME DEFAULT (DATETIME('NOW')),
        [modifytime]     DATETIME DEFAULT (DATETIME('NOW')),
        [userdata]       TEXT,
        [hash]           VARCHAR(512),
        [noteflag]       INT(10) DEFAULT 0,
        [nameabbr]       VARCHAR(64),
        [ver]            INT DEFAULT 1
);@$

CREATE TABLE [taggroup] (
        [uid]            INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
        [startUid]       VARCHAR(36) NOT NULL,
        [endUid]         VARCHAR(36) NOT NULL,
        [flag]           INT,
        [seq]            INT DEFAULT 0
);@$

CREATE TABLE [relation] (
        [uid]            INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
        [startUid]       VARCHAR(36) NOT NULL,
        [endUid]         VARCHAR(36) NOT NULL,
        [flag]           INT,
        [seq]            INT DEFAULT 0
);@$

CREATE TABLE [metadata] (
        [uid]            INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
        [startUid]       VARCHAR(36) NOT NULL,
        [endUid]         VARCHAR(36) NOT NULL,
        [flag]           INT,
        [data]           TEXT,
        [createtime]     DATETIME DEFAULT (DATETIME('NOW'))
);@$

CREATE TABLE [extdata] (
        [uid]            VARCHAR(36) PRIMARY KEY NOT NULL UNIQUE,
        [name]           VARCHAR(512),
        [src]            VARCHAR(512),
        [dest]           TEXT,
        [type]           INT,
        [createtime]     DATETIME DEFAULT (DATETIME('NOW')),
        [style]          TEXT
);@$

CREATE TABLE [setting] (
        [key]            VARCHAR(256) PRIMARY KEY NOT NULL UNIQUE,
        [value]          TEXT
);@$

CREATE TABLE [statdata] (
        [type]           INT,
        [seq]            INT,
        [uid]            VARCHAR(36),
        [counter]        INT,
        PRIMARY KEY ([type], [seq] ASC)
);@$

CREATE TABLE [userdata] (
        [key]            VARCHAR(512) PRIMARY KEY NOT NULL UNIQUE,
        [value]          TEXT,
        [createtime]     DATETIME DEFAULT (DATETIME('NOW'))
);@$

CREATE TABLE [history] (
        [id]             INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,
        [tablename]      VARCHAR(128) NOT NULL,
        [uuid]           VARCHAR(64) NOT NULL,
        [type]           INT,
        [left]           TEXT,
        [right]          TEXT
);@$

CREATE INDEX [idx_category_name]
    ON [category] ([name] ASC);@$
CREATE INDEX [idx_category_abbr]
    ON [category] ([nameabbr] COLLATE NOCASE ASC);@$
CREATE INDEX [idx_metadata]
    ON [metadata] ([startUid]);@$
CREATE INDEX [idx_tag_name]
    ON [tag] ([name] ASC);@$
CREATE INDEX [idx_tag_abbr]
    ON [tag] ([nameabbr] COLLATE NOCASE ASC);@$
