CREATE TRIGGER on_category_update
AFTER UPDATE ON category
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('category', new.uid, 2,
          'parentUid=' || quote( old.parentUid ) ||
          ',name=' || quote( old.name ) ||
          ',icon=' || quote( old.icon ) ||
          ',desc=' || quote( old.[DESC] ) ||
          ',seq=' || quote( old.seq ) ||
          ',flag=' || quote( old.flag ) ||
          ',passwd=' || quote( old.passwd ) ||
          ',noteNum=' || quote( old.noteNum ) ||
          ',style=' || quote( old.style ) ||
          ',userdata=' || quote( old.userdata ) ||
          ',script=' || quote( old.script ) ||
          ',nameabbr=' || quote( old.nameabbr ),
          'parentUid=' || quote( new.parentUid ) ||
          ',name=' || quote( new.name ) ||
          ',icon=' || quote( new.icon ) ||
          ',desc=' || quote( new.[DESC] ) ||
          ',seq=' || quote( new.seq ) ||
          ',flag=' || quote( new.flag ) ||
          ',passwd=' || quote( new.passwd ) ||
          ',noteNum=' || quote( new.noteNum ) ||
          ',style=' || quote( new.style ) ||
          ',userdata=' || quote( new.userdata ) ||
          ',script=' || quote( new.script ) ||
          ',nameabbr=' || quote( new.nameabbr ));
END;
;@$

CREATE TRIGGER on_category_insert
AFTER INSERT ON category
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('category', new.uid, 1,
          ' (uid,parentUid,name,icon,[desc],seq,flag,passwd,noteNum,style,userdata,script,nameabbr) values (' || quote( new.uid ) ||
          ',' || quote( new.parentUid ) ||
          ',' || quote( new.name ) ||
          ',' || quote( new.icon ) ||
          ',' || quote( new.[DESC] ) ||
          ',' || quote( new.seq ) ||
          ',' || quote( new.flag ) ||
          ',' || quote( new.passwd ) ||
          ',' || quote( new.noteNum ) ||
          ',' || quote( new.style ) ||
          ',' || quote( new.userdata ) ||
          ',' || quote( new.script ) ||
          ',' || quote( new.nameabbr ) || ')');
END;
;@$

CREATE TRIGGER on_category_delete
BEFORE DELETE ON category
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('category', old.uid, 3,
          ' (uid,parentUid,name,icon,[desc],seq,flag,passwd,noteNum,style,userdata,script,nameabbr) values (' || quote( old.uid ) ||
          ',' || quote( old.parentUid ) ||
          ',' || quote( old.name ) ||
          ',' || quote( old.icon ) ||
          ',' || quote( old.[DESC] ) ||
          ',' || quote( old.seq ) ||
          ',' || quote( old.flag ) ||
          ',' || quote( old.passwd ) ||
          ',' || quote( old.noteNum ) ||
          ',' || quote( old.style ) ||
          ',' || quote( old.userdata ) ||
          ',' || quote( old.script ) ||
          ',' || quote( old.nameabbr ) || ')');
END;
;@$

CREATE TRIGGER on_extdata_delete
BEFORE DELETE ON extdata
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('extdata', old.uid, 3,
          '(name,src,dest,type,createtime,style) values (' || quote( old.name ) ||
          ',' || quote( old.src ) ||
          ',' || quote( old.dest ) ||
          ',' || quote( old.type ) ||
          ',' || quote( old.createtime ) ||
          ',' || quote( old.style ) || ')');
END;
;@$

CREATE TRIGGER on_extdata_update
AFTER UPDATE ON extdata
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('extdata', new.uid, 2,
          'name=' || quote( old.name ) ||
          ',src=' || quote( old.src ) ||
          ',dest=' || quote( old.dest ) ||
          ',type=' || quote( old.type ) ||
          ',createtime=' || quote( old.createtime ) ||
          ',style=' || quote( old.style ),
          'name=' || quote( new.name ) ||
          ',src=' || quote( new.src ) ||
          ',dest=' || quote( new.dest ) ||
          ',type=' || quote( new.type ) ||
          ',createtime=' || quote( new.createtime ) ||
          ',style=' || quote( new.style ));
END;
;@$

CREATE TRIGGER on_metadata_delete
BEFORE DELETE ON metadata
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('metadata', old.uid, 3,
          '(startUid,endUid,flag,data,createtime) values (' || quote( old.startUid ) ||
          ',' || quote( old.endUid ) ||
          ',' || quote( old.flag ) ||
          ',' || quote( old.data ) ||
          ',' || quote( old.createtime ) || ')');
END;
;@$

CREATE TRIGGER on_metadata_insert
AFTER INSERT ON metadata
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('metadata', new.uid, 1,
          '(startUid,endUid,flag,data,createtime) values (' || quote( new.startUid ) ||
          ',' || quote( new.endUid ) ||
          ',' || quote( new.flag ) ||
          ',' || quote( new.data ) ||
          ',' || quote( new.createtime ) || ')');
END;
;@$

CREATE TRIGGER on_metadata_update
BEFORE UPDATE ON metadata
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('metadata', new.uid, 2,
          'startUid=' || quote( old.startUid ) ||
          ',endUid=' || quote( old.endUid ) ||
          ',flag=' || quote( old.flag ) ||
          ',data=' || quote( old.data ) ||
          ',createtime=' || quote( old.createtime ),
          'startUid=' || quote( new.startUid ) ||
          ',endUid=' || quote( new.endUid ) ||
          ',flag=' || quote( new.flag ) ||
          ',data=' || quote( new.data ) ||
          ',createtime=' || quote( new.createtime ));
END;
;@$

CREATE TRIGGER on_relation_delete
BEFORE DELETE ON relation
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('relation', old.uid, 3,
          '(startUid,endUid,flag,seq) values (' || quote( old.startUid ) ||
          ',' || quote( old.endUid ) ||
          ',' || quote( old.flag ) ||
          ',' || quote( old.seq ) || ')');
END;
;@$

CREATE TRIGGER on_relation_insert
AFTER INSERT ON relation
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('relation', new.uid, 1,
          '(startUid,endUid,flag,seq) values (' || quote( new.startUid ) ||
          ',' || quote( new.endUid ) ||
          ',' || quote( new.flag ) ||
          ',' || quote( new.seq ) || ')');
END;
;@$

CREATE TRIGGER on_relation_update
BEFORE UPDATE ON relation
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('relation', new.uid, 2,
          'startUid=' || quote( old.startUid ) ||
          ',endUid=' || quote( old.endUid ) ||
          ',flag=' || quote( old.flag ) ||
          ',seq=' || quote( old.seq ),
          'startUid=' || quote( new.startUid ) ||
          ',endUid=' || quote( new.endUid ) ||
          ',flag=' || quote( new.flag ) ||
          ',seq=' || quote( new.seq ));
END;
;@$

CREATE TRIGGER on_taggroup_insert
AFTER INSERT ON taggroup
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('taggroup', new.uid, 1,
          '(startUid,endUid,flag,seq) values (' || quote( new.startUid ) ||
          ',' || quote( new.endUid ) ||
          ',' || quote( new.flag ) ||
          ',' || quote( new.seq ) || ')');
END;
;@$

CREATE TRIGGER on_taggroup_update
BEFORE UPDATE ON taggroup
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('taggroup', new.uid, 2,
          'startUid=' || quote( old.startUid ) ||
          ',endUid=' || quote( old.endUid ) ||
          ',flag=' || quote( old.flag ) ||
          ',seq=' || quote( old.seq ),
          'startUid=' || quote( new.startUid ) ||
          ',endUid=' || quote( new.endUid ) ||
          ',flag=' || quote( new.flag ) ||
          ',seq=' || quote( new.seq ));
END;
;@$

CREATE TRIGGER on_tag_update
BEFORE UPDATE ON tag
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('tag', new.uid, 2,
          'name=' || quote( old.name ) ||
          ',desc=' || quote( old.[DESC] ) ||
          ',noteNum=' || quote( old.noteNum ) ||
          ',flag=' || quote( old.flag ) ||
          ',style=' || quote( old.style ) ||
          ',seq=' || quote( old.seq ) ||
          ',icon=' || quote( old.icon ) ||
          ',userData=' || quote( old.userData ) ||
          ',script=' || quote( old.script ) ||
          ',nameabbr=' || quote( old.nameabbr ),
          'name=' || quote( new.name ) ||
          ',desc=' || quote( new.[DESC] ) ||
          ',noteNum=' || quote( new.noteNum ) ||
          ',flag=' || quote( new.flag ) ||
          ',style=' || quote( new.style ) ||
          ',seq=' || quote( new.seq ) ||
          ',icon=' || quote( new.icon ) ||
          ',userData=' || quote( new.userData ) ||
          ',script=' || quote( new.script ) ||
          ',nameabbr=' || quote( new.nameabbr ));
END;
;@$

CREATE TRIGGER on_taggroup_delete
BEFORE DELETE ON taggroup
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('taggroup', old.uid, 3,
          '(startUid,endUid,flag,seq) values (' || quote( old.startUid ) ||
          ',' || quote( old.endUid ) ||
          ',' || quote( old.flag ) ||
          ',' || quote( old.seq ) || ')');
END;
;@$

CREATE TRIGGER on_tag_delete
BEFORE DELETE ON tag
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('tag', old.uid, 3,
          '(name,[desc],noteNum,flag,style,seq,icon,userData,script,nameabbr) values (' || quote( old.name ) ||
          ',' || quote( old.[DESC] ) ||
          ',' || quote( old.noteNum ) ||
          ',' || quote( old.flag ) ||
          ',' || quote( old.style ) ||
          ',' || quote( old.seq ) ||
          ',' || quote( old.icon ) ||
          ',' || quote( old.userData ) ||
          ',' || quote( old.script ) ||
          ',' || quote( old.nameabbr ) || ')');
END;
;@$

CREATE TRIGGER on_note_delete
BEFORE DELETE ON note
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT])
  VALUES ('note', old.uid, 3,
          '(content,digest,title,contenttype,style,categoryId,categoryseq,createtime,modifytime,userdata,hash,noteflag,nameabbr) values (' || quote( old.content ) ||
          ',' || quote( old.digest ) ||
          ',' || quote( old.title ) ||
          ',' || quote( old.contenttype ) ||
          ',' || quote( old.style ) ||
          ',' || quote( old.categoryId ) ||
          ',' || quote( old.categoryseq ) ||
          ',' || quote( old.createtime ) ||
          ',' || quote( old.modifytime ) ||
          ',' || quote( old.userdata ) ||
          ',' || quote( old.hash ) ||
          ',' || quote( old.noteflag ) ||
          ',' || quote( old.nameabbr ) || ')');
END;
;@$

CREATE TRIGGER on_note_update
BEFORE UPDATE ON note
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [LEFT], [RIGHT])
  VALUES ('note', new.uid, 2,
          'content=' || quote( old.content ) ||
          ',digest=' || quote( old.digest ) ||
          ',title=' || quote( old.title ) ||
          ',contenttype=' || quote( old.contenttype ) ||
          ',style=' || quote( old.style ) ||
          ',categoryId=' || quote( old.categoryId ) ||
          ',categoryseq=' || quote( old.categoryseq ) ||
          ',createtime=' || quote( old.createtime ) ||
          ',modifytime=' || quote( old.modifytime ) ||
          ',userdata=' || quote( old.userdata ) ||
          ',hash=' || quote( old.hash ) ||
          ',noteflag=' || quote( old.noteflag ) ||
          ',nameabbr=' || quote( old.nameabbr ) ||
          ',ver=' || quote( old.ver ),
          'content=' || quote( new.content ) ||
          ',digest=' || quote( new.digest ) ||
          ',title=' || quote( new.title ) ||
          ',contenttype=' || quote( new.contenttype ) ||
          ',style=' || quote( new.style ) ||
          ',categoryId=' || quote( new.categoryId ) ||
          ',categoryseq=' || quote( new.categoryseq ) ||
          ',createtime=' || quote( new.createtime ) ||
          ',modifytime=' || quote( new.modifytime ) ||
          ',userdata=' || quote( new.userdata ) ||
          ',hash=' || quote( new.hash ) ||
          ',noteflag=' || quote( new.noteflag ) ||
          ',nameabbr=' || quote( new.nameabbr ) ||
          ',ver=' || quote( new.ver ));
END;
;@$

CREATE TRIGGER on_extdata_insert
AFTER INSERT ON extdata
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('extdata', new.uid, 1,
          '(uid,name,src,dest,type,createtime,style) values (' || quote( new.uid ) ||
          ',' || quote( new.name ) ||
          ',' || quote( new.src ) ||
          ',' || quote( new.dest ) ||
          ',' || quote( new.type ) ||
          ',' || quote( new.createtime ) ||
          ',' || quote( new.style ) || ')');
END;
;@$

CREATE TRIGGER on_note_insert
AFTER INSERT ON note
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('note', new.uid, 1,
          '(uid,content,digest,title,contenttype,style,categoryId,categoryseq,createtime,modifytime,userdata,hash,noteflag,nameabbr) values (' || quote( new.uid ) ||
          ',' || quote( new.content ) ||
          ',' || quote( new.digest ) ||
          ',' || quote( new.title ) ||
          ',' || quote( new.contenttype ) ||
          ',' || quote( new.style ) ||
          ',' || quote( new.categoryId ) ||
          ',' || quote( new.categoryseq ) ||
          ',' || quote( new.createtime ) ||
          ',' || quote( new.modifytime ) ||
          ',' || quote( new.userdata ) ||
          ',' || quote( new.hash ) ||
          ',' || quote( new.noteflag ) ||
          ',' || quote( new.nameabbr ) || ')');
END;
;@$

CREATE TRIGGER on_tag_insert
AFTER INSERT ON tag
FOR EACH ROW
BEGIN
  INSERT INTO history (tablename, uuid, type, [RIGHT])
  VALUES ('tag', new.uid, 1,
          '(uid,name,[desc],noteNum,flag,style,seq,icon,userData,script,nameabbr) values (' || quote( new.uid ) ||
          ',' || quote( new.name ) ||
          ',' || quote( new.[DESC] ) ||
          ',' || quote( new.noteNum ) ||
          ',' || quote( new.flag ) ||
          ',' || quote( new.style ) ||
          ',' || quote( new.seq ) ||
          ',' || quote( new.icon ) ||
          ',' || quote( new.userData ) ||
          ',' || quote( new.script ) ||
          ',' || quote( new.nameabbr ) || ')');
END;
;@$
