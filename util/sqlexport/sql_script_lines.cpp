// The fixed lines of the MySQL script: header, table templates and the
// schema supplement at its end.
#include "util/sqlexport/sql_catalogue.h"

namespace juv::sqlexport {

Catalogue MakeCatalogue() {
  Catalogue c;
  c.aTableSubst = TableSubstRows();
  c.aTable_ForeignKeys = ForeignKeyRows();
  c.aTableKommentare = FixedCommentRows();
  for (const TableSubstRow& row : c.aTableSubst) {
    c.aTableKommentare.push_back({row.dbf, "Locax-Quelltabelle: " + row.dbf});
  }
  c.aFeldergaenzungen = {{"VAUFT0", {"SUMFAKTOR", "N", 2, 0}}};
  c.aField_log_Subst = LogicalFieldRows();
  c.aField_len_Subst = LengthRows();
  c.aField_zeitstempel_Subst = TimestampRows();
  c.aObsoleteColumns = ObsoleteColumnRows();
  return c;
}

const std::vector<std::string>& SqlHeaderLines() {
  // SET NAMES follows the foreign-key switch so that no client reads the
  // UTF-8 literals in its own default character set.
  static const std::vector<std::string> lines = {
      "-- JUV Tonvera SQL Dump (aus LOCAX++)",
      "-- version 07.02.2018",
      "--",
      "-- Tonvera-Datenbank: `<JUV_DBNAME>`",
      "--",
      std::string("SET SESSION sql_mode = \"") + kStrictSqlMode + "\";",
      "SET FOREIGN_KEY_CHECKS=0;",
      "SET NAMES utf8mb4;",
      "CREATE DATABASE IF NOT EXISTS `<JUV_DBNAME>` DEFAULT CHARACTER SET utf8 COLLATE utf8_bin;",
      "USE `<JUV_DBNAME>`;",
  };
  return lines;
}

const std::vector<std::string>& TableHeadHeaderLines() {
  static const std::vector<std::string> lines = {
      "--",
      "-- Tabellenstruktur für Tabelle `<JUV_Tablename>`",
      "-- Locax-Tabelle:               `<JUV_LOCAX_Tablename>`",
      "--",
      "DROP TABLE IF EXISTS `<JUV_Tablename>`;",
      "CREATE TABLE IF NOT EXISTS `<JUV_Tablename>` (",
      "`<JUV_id_autoinc>` int(10) unsigned NOT NULL AUTO_INCREMENT,",
      "`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,",
  };
  return lines;
}

const std::vector<std::string>& TableHeadFooterLines() {
  static const std::vector<std::string> lines = {
      "<JUV_Keybeschreibungen>",
      ")",
      "<JUV_TableKommentare>",
      "ENGINE=InnoDB AUTO_INCREMENT=<JUV_AutoIncStart> DEFAULT CHARSET=latin1 COLLATE "
      "latin1_german2_ci;",
      "--",
      "-- Daten für Tabelle `<JUV_Tablename>`",
      "--",
      "INSERT INTO `<JUV_Tablename>` (`<JUV_id_autoinc>`, <JUV_Feldnamen> ) VALUES",
  };
  return lines;
}

std::vector<std::string> SupplementLines(const std::string& definer) {
  const std::string create = "CREATE DEFINER=" + definer;
  return {
      // Connection settings.
      "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;",
      "/*!40101 SET NAMES utf8 */;",
      "/*!50503 SET NAMES utf8mb4 */;",
      "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;",
      "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;",
      "",
      // system
      "-- Exportiere Struktur von Tabelle <JUV_DBNAME>.system",
      "DROP TABLE IF EXISTS `system`;",
      "CREATE TABLE IF NOT EXISTS `system` (",
      "  `trigger_count` int(11) DEFAULT '0'",
      ") ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;",
      "",
      "-- Exportiere Daten aus Tabelle <JUV_DBNAME>.system: ~0 rows (ungefaehr)",
      "/*!40000 ALTER TABLE `system` DISABLE KEYS */;",
      "INSERT INTO `system` (`trigger_count`) VALUES",
      "   (0);",
      "/*!40000 ALTER TABLE `system` ENABLE KEYS */;",
      "",
      // system_satzsperren
      "-- Exportiere Struktur von Tabelle <JUV_DBNAME>.system_satzsperren",
      "DROP TABLE IF EXISTS `system_satzsperren`;",
      "CREATE TABLE IF NOT EXISTS `system_satzsperren` (",
      "  `id_satzsperre` int(11) unsigned NOT NULL AUTO_INCREMENT,",
      "  `sys_bearbeitet` timestamp NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,",
      "  `tabelle` varchar(64) COLLATE latin1_german2_ci DEFAULT NULL,",
      "  `id_datensatz` int(11) unsigned DEFAULT NULL COMMENT 'PS des Datensatzes der "
      "gesperrten Tabelle',",
      "  `sperrinfo` varchar(64) COLLATE latin1_german2_ci DEFAULT NULL,",
      "  PRIMARY KEY (`id_satzsperre`),",
      "  KEY `IX_SATZSPERRE` (`tabelle`,`id_datensatz`)",
      ") ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_german2_ci;",
      "",
      // system_ereignisprotokoll
      "DROP TABLE IF EXISTS `system_ereignisprotokoll`;",
      "CREATE TABLE `system_ereignisprotokoll` (",
      "   `id_sys_ereignisprotokoll` INT(10) UNSIGNED NOT NULL AUTO_INCREMENT,",
      "   `ereignis` VARCHAR(64) NULL DEFAULT NULL COLLATE 'latin1_german2_ci',",
      "   `beginn` DATETIME NULL DEFAULT NULL,",
      "   `ende` DATETIME NULL DEFAULT NULL,",
      "   `status` INT(11) NULL DEFAULT '0',",
      "   `name_tabelle` VARCHAR(64) NULL DEFAULT NULL COLLATE 'latin1_german2_ci',",
      "   `id_tabelle` INT(11) NULL DEFAULT '0',",
      "   `meldung` VARCHAR(512) NULL DEFAULT NULL COLLATE 'latin1_german2_ci',",
      "   INDEX `IX_SYS_ID_EREIGNIS` (`id_sys_ereignisprotokoll`),",
      "   INDEX `IX_SYS_EREIGNIS` (`ereignis`)",
      ")",
      "COLLATE='latin1_german2_ci'",
      "ENGINE=InnoDB;",
      "",
      "",
      // SystemCheckTriggerState
      "-- Exportiere Struktur von Prozedur <JUV_DBNAME>.SystemCheckTriggerState",
      "DROP PROCEDURE IF EXISTS `SystemCheckTriggerState`;",
      "DELIMITER //",
      create + " PROCEDURE `SystemCheckTriggerState`(",
      "   IN `p_dbname` VARCHAR(50)",
      ")",
      "BEGIN",
      "/*",
      "Prueft die aktuelle Triggeranzahl gegen die in der system-Tabelle gespeicherte Anzahl.",
      "Bei Nicht-Uebereinstimmung wird ein Fehler ausgeloest.",
      "*/",
      "declare expected int default 0;",
      "declare existing int default 0;",
      "declare DB varchar(64);",
      "",
      "select database() into db;",
      "select count(*) into existing from information_schema.TRIGGERS where TRIGGER_SCHEMA=DB;",
      "select trigger_count into expected from system limit 1;",
      "",
      "if(expected <> existing) then",
      "  call SetErrorInfo(5, 7, Concat('SystemCheckTriggerState() fuer Datenbank ',DB,"
      "'\\r\\nErwartet: ',expected,' / Aktuell: ', existing));",
      "end if; ",
      "END//",
      "DELIMITER ;",
      "",
      // SystemConfigureConnection
      "-- Exportiere Struktur von Prozedur <JUV_DBNAME>.SystemConfigureConnection",
      "DROP PROCEDURE IF EXISTS `SystemConfigureConnection`;",
      "DELIMITER //",
      create + " PROCEDURE `SystemConfigureConnection`(",
      "   IN `p_anwender` VARCHAR(50),",
      "   IN `p_rechner` VARCHAR(50)",
      "",
      ")",
      "BEGIN",
      "declare checkid int;",
      "",
      "/* Global */",
      "SET @@LC_TIME_NAMES='de_DE';",
      "",
      "-- Sessionvariable",
      "SET @@session.innodb_lock_wait_timeout = 1;",
      "",
      "/* Debug usw. Variablen */",
      "SET @DISABLE_TRIGGER=0;",
      "SET @DEBUG_LOGSETERROR=0;",
      "SET @DEBUG_LOGGING=0;",
      "",
      "-- Kann in einer Funktion benutzt werden, muss aber dort wieder zurueck gesetzt werden!",
      "-- Was passiert, wenn mehrere Funktionen gleichzeitig auf diese Variable zurueckgreifen?",
      "set @COUNTER=0;",
      "",
      "/* Wird gesetzt und freigegeben in Routinen, die nie selbstaendig aufgerufen werden,",
      "sondern immer von anderen ",
      "CALLING => Die erste aufrufende Prozedure. Wird also nur in Prozeduren gesetzt, die nie von",
      "anderen Prozeduren aufgerufen werden und darf von aufgerufenen Prozeduren nicht gesetzt "
      "werden!",
      "CURRENT => Der aktuelle Trigger oder Prozedure. Letztere ist eine, die nie selbststaendig "
      "aufgerufen",
      "werden kann, sondern eine abhaengige Unterroutine.",
      "MULTIPLE_PROCEDURE => gibt es nocht nicht. Eine, die selbstaendig als auch abhaengig "
      "augerufen werden kann.",
      "FEHLERTYP: -1=alte Version, 0=default,1=Tabelle,2=Info",
      "*/",
      "set @CURRENT_TRIGGER=\"\";",
      "set @CURRENT_PROCEDURE=\"\";",
      "set @CALLING_PROCEDURE=\"\";",
      "",
      "/* SetError Variablen */",
      "SET @FEHLER_TITEL='';",
      "SET @FEHLER_MELDUNG='';",
      "SET @FEHLER_TABELLE='';",
      "SET @FEHLER_FELD='';",
      "SET @FEHLER_NR=0;",
      "SET @FEHLER_TYP=0;",
      "SET @FEHLER_INFO='';",
      "",
      "/* -------------------------------*/",
      "/* !!! Einrichtungsprozeduren !!! */",
      "/* -------------------------------*/",
      "",
      "-- Windowsanmeldung",
      "SET @SYS_ANWENDER=p_anwender;",
      "SET @SYS_RECHNER=p_rechner;",
      "",
      "-- call SystemCheckTriggerState('<JUV_DBNAME>');",
      "",
      "END//",
      "DELIMITER ;",
      "",
      // Event_Sperrfreigabe
      "-- Exportiere Struktur von Ereignis <JUV_DBNAME>.Event_Sperrfreigabe",
      "DROP EVENT IF EXISTS `Event_Sperrfreigabe`;",
      "DELIMITER //",
      create +
          " EVENT `Event_Sperrfreigabe` ON SCHEDULE EVERY 1 DAY STARTS '2017-05-15 "
          "06:00:00' ON COMPLETION PRESERVE ENABLE DO BEGIN",
      "declare IDEreignis int;",
      "declare fehler tinyint(1) default FALSE;",
      "declare anzahl int;",
      "   DECLARE CONTINUE HANDLER FOR SQLEXCEPTION",
      "   BEGIN       ",
      "       set fehler = TRUE;             ",
      "   END;",
      "   ",
      "call systemconfigureconnection(\"EVENTSCHEDULER\",\"SERVER\");",
      "",
      "insert into system_ereignisprotokoll (ereignis, beginn) values (\"Sperrfreigabe\", "
      "current_timestamp);",
      "set IDEreignis = LAST_INSERT_ID();",
      "set fehler = FALSE;",
      "",
      "delete from system_satzsperren;",
      "set anzahl = ROW_COUNT();",
      "",
      "if(fehler = FALSE) then",
      "      update system_ereignisprotokoll set ende = current_timestamp, status = 1,",
      "            meldung = concat(anzahl, \" haengende Sperren freigegeben\")",
      "            where id_sys_ereignisprotokoll = IDEreignis;            ",
      "else",
      "      update system_ereignisprotokoll set ende = current_timestamp, status = -1,",
      "            name_tabelle = \"system_satzsperren\", ",
      "            meldung = concat(\"[\", @FEHLER_NR, \"]: \", @FEHLER_MELDUNG)",
      "            where id_sys_ereignisprotokoll = IDEreignis;   ",
      "end if;",
      "",
      "",
      "",
      "END//",
      "DELIMITER ;",
      "",
      "",
      "",
      "",
  };
}

const std::vector<TableChange>& SupplementChanges() {
  auto rename = [](const char* table, const char* from, const char* to, const char* type) {
    return TableChange{.lines = {std::string("ALTER TABLE ") + table + " CHANGE " + from + " " +
                                 to + " " + type + ";"},
                       .needs = {{table, from}},
                       .adds = {{table, to}},
                       .drops = {{table, from}}};
  };
  static const std::vector<TableChange> changes = {
      rename("vt_artikel_stamm", "inet_jn", "internet_sperre", "TINYINT(1)"),
      rename("werk_stamm", "inet_jn", "internet_sperre", "TINYINT(1)"),
      rename("werk_beteiligte", "vtdatum", "vertrag_datum", "DATE"),
      rename("werk_beteiligte", "vtablauf", "vertrag_ende", "DATE"),
      rename("werk_beteiligte", "vertrdat", "abrechnen_von", "DATE"),
      rename("werk_beteiligte", "vertrbis", "abrechnen_bis", "DATE"),
      rename("werk_beteiligte", "abrechjn", "abrech_sperre", "TINYINT(1)"),
      rename("werk_ur_erst_auff", "ur_erst_kz", "urauffuehrung", "TINYINT(1)"),
      {.lines = {"ALTER TABLE `werk_stamm` CHANGE COLUMN `port_id` `port_id` CHAR(30) NULL DEFAULT "
                 "NULL COLLATE 'latin1_german2_ci' AFTER `anl_dat`;"},
       .needs = {{"werk_stamm", "port_id"}, {"werk_stamm", "anl_dat"}}},
      {.lines = {""}},
      {.lines = {"ALTER TABLE vt_artikel_div_titel DROP index unq_vt_artikel_div_titel_k1;"},
       .keys = {{"vt_artikel_div_titel", "unq_vt_artikel_div_titel_k1"}},
       .drops_keys = {{"vt_artikel_div_titel", "unq_vt_artikel_div_titel_k1"}}},
      {.lines = {"ALTER TABLE vt_artikel_div_titel DROP index vt_artikel_div_titel_k2;"},
       .keys = {{"vt_artikel_div_titel", "vt_artikel_div_titel_k2"}},
       .drops_keys = {{"vt_artikel_div_titel", "vt_artikel_div_titel_k2"}}},
      {.lines = {"ALTER TABLE vt_artikel_div_titel ADD INDEX vt_artikel_div_titel_k1 (artikelnr);"},
       .needs = {{"vt_artikel_div_titel", "artikelnr"}},
       .adds_keys = {{"vt_artikel_div_titel", "vt_artikel_div_titel_k1"}}},
      {.lines = {"ALTER TABLE vt_artikel_div_titel ADD INDEX vt_artikel_div_titel_k2 (div_titel);"},
       .needs = {{"vt_artikel_div_titel", "div_titel"}},
       .adds_keys = {{"vt_artikel_div_titel", "vt_artikel_div_titel_k2"}}},
      {.lines = {"ALTER TABLE vt_artikel_div_titel DROP COLUMN lfdnr;"},
       .needs = {{"vt_artikel_div_titel", "lfdnr"}},
       .drops = {{"vt_artikel_div_titel", "lfdnr"}}},
      {.lines = {""}},
      {.lines = {"ALTER TABLE werk_gema_nummern ADD COLUMN `standard_dbw` TINYINT(1) NULL DEFAULT "
                 "NULL AFTER `gemanr`;"},
       .needs = {{"werk_gema_nummern", "gemanr"}},
       .adds = {{"werk_gema_nummern", "standard_dbw"}}},
      {.lines = {"update werk_gema_nummern A", "left join werk_stamm B", "on B.werknr = A.werknr",
                 "set A.standard_dbw = 1",
                 "where A.werknr = B.werknr and B.gemanr = A.gemanr and B.fassung_nr = "
                 "A.fassung_nr;"},
       .needs = {{"werk_gema_nummern", "standard_dbw"},
                 {"werk_gema_nummern", "werknr"},
                 {"werk_gema_nummern", "gemanr"},
                 {"werk_gema_nummern", "fassung_nr"},
                 {"werk_stamm", "werknr"},
                 {"werk_stamm", "gemanr"},
                 {"werk_stamm", "fassung_nr"}}},
  };
  return changes;
}

const std::vector<std::string>& SupplementEndLines() {
  static const std::vector<std::string> lines = {
      "",
      "",
      "",
      "",
      // Restoring the connection settings.
      "/*!40101 SET SQL_MODE=IFNULL(@OLD_SQL_MODE, '') */;",
      "/*!40014 SET FOREIGN_KEY_CHECKS=IF(@OLD_FOREIGN_KEY_CHECKS IS NULL, 1, "
      "@OLD_FOREIGN_KEY_CHECKS) */;",
      "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;",
  };
  return lines;
}

}  // namespace juv::sqlexport
