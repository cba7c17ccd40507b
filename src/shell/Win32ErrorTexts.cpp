// The Japanese texts of the Win32 error codes the program can report. SYSTEM.LOG and the error
// boxes show these texts, so a service technician reads the same words on every platform.
#include "Win32Errors.h"

#include <QHash>

namespace {

// Pairs a code with its text as plain constants, so the list exists before any code runs and no
// QString is built until table() asks for one. The text pointer refers to a string literal or to
// kCannotRun, which points to one; literals live as long as the program, so a Row owns nothing and
// needs no clean-up. A pointer to a temporary buffer would not do here, because table() reads the
// rows only at its first use.
struct Row
{
    // Same type as the key of the hash and as the codes that Win32CodeFromErrno and
    // GetLastWin32Error return, so a lookup compares the number without conversion. It holds the
    // bare Win32 number, such as 5; the HRESULT form of the same error, 0x80070005, finds no row.
    qint32 code;
    const char16_t *text;
};

// One text for the whole family of "bad program format" codes; 引数 stands where the system would
// name the program.
constexpr const char16_t *kCannotRun = u"オペレーティング システムは 引数 を実行できません。";

// The list has gaps: 3 and 4, for example, have no row. The codes other than 0 that
// Win32CodeFromErrno and its POSIX helper return must keep their rows: 1, 2, 5, 6, 31, 80, 87,
// 112, 206 and 1121. Without row 112, a full disk (ENOSPC or EDQUOT) would translate to a code
// without words. Where a text runs over two lines, as in 130, 1128 and 1352, the adjacent literals
// join into one string; the space that ends the first belongs to the text, and a comma between
// them would be one initialiser too many for Row.
const Row kRows[] = {
    // ERROR_INVALID_FUNCTION
    {1, u"関数が正しくありません。"},
    // ERROR_FILE_NOT_FOUND
    {2, u"システムは指定されたファイルを見つけることができません。"},
    // ERROR_ACCESS_DENIED
    {5, u"アクセスは拒否されました。"},
    // ERROR_INVALID_HANDLE
    {6, u"内部ファイル識別子が正しくありません。"},
    // ERROR_ARENA_TRASHED
    {7, u"記憶域制御ブロックが壊れています。"},
    // ERROR_INVALID_BLOCK
    {9, u"記憶域制御ブロックのアドレスが正しくありません。"},
    // ERROR_BAD_ENVIRONMENT
    {10, u"環境が正しくありません。"},
    // ERROR_BAD_FORMAT
    {11, u"間違ったフォーマットのプログラムを読み込もうとしました。"},
    // ERROR_INVALID_ACCESS
    {12, u"アクセス コードが正しくありません。"},
    // ERROR_INVALID_DATA
    {13, u"データが正しくありません。"},
    // ERROR_INVALID_DRIVE
    {15, u"指定されたドライブが見つかりません。"},
    // ERROR_CURRENT_DIRECTORY
    {16, u"現在のディレクトリは削除できません。"},
    // ERROR_BAD_UNIT
    {20, u"指定されたデバイスが見つかりません。"},
    // ERROR_BAD_COMMAND
    {22, u"デバイスが認識できないコマンドです。"},
    // ERROR_CRC
    {23, u"データ エラーです (巡回冗長検査 (CRC) エラー)。"},
    // ERROR_BAD_LENGTH
    {24, u"プログラムが発行したコマンドの長さが正しくありません。"},
    // ERROR_GEN_FAILURE
    {31, u"システムにアタッチしているデバイスが機能していません。"},
    // ERROR_HANDLE_EOF
    {38, u"ファイルの終わりに到達しました。"},
    // ERROR_HANDLE_DISK_FULL
    {39, u"ディスクがいっぱいです。"},
    // ERROR_DUP_NAME
    {52, u"ネットワーク上に同じ名前が既に存在するため､ 接続できませんでした。"},
    // ERROR_BAD_NETPATH
    {53, u"ネットワーク パスが見つかりません。"},
    // ERROR_DEV_NOT_EXIST
    {55, u"指定されたネットワーク リソースまたはデバイスは利用できません。"},
    // ERROR_ADAP_HDW_ERR
    {57, u"ネットワーク アダプタのハードウェア エラーが発生しました。"},
    // ERROR_BAD_NET_RESP
    {58, u"指定されたサーバーは要求された操作を実行できません。"},
    // ERROR_BAD_REM_ADAP
    {60, u"リモート アダプタに互換性がありません。"},
    // ERROR_BAD_DEV_TYPE
    {66, u"ネットワーク リソースの種類が正しくありません。"},
    // ERROR_BAD_NET_NAME
    {67, u"ネットワーク名が見つかりません。"},
    // ERROR_FILE_EXISTS
    {80, u"ファイルが存在します。"},
    // ERROR_CANNOT_MAKE
    {82, u"ディレクトリまたはファイルを作成できません。"},
    // ERROR_FAIL_I24
    {83, u"INT 24 で失敗しました。"},
    // ERROR_ALREADY_ASSIGNED
    {85, u"ローカル デバイス名は既に使用されています。"},
    // ERROR_INVALID_PASSWORD
    {86, u"指定されたネットワーク パスワードが間違っています。"},
    // ERROR_INVALID_PARAMETER
    {87, u"パラメータが正しくありません。"},
    // ERROR_EXCL_SEM_ALREADY_OWNED
    {101, u"排他セマフォは他のプロセスが所有しています。"},
    // ERROR_INVALID_AT_INTERRUPT_TIME
    {104, u"割り込み処理中にセマフォを要求することはできません。"},
    // ERROR_DISK_CHANGE
    {107, u"代わりのディスクが挿入されなかったため､ プログラムは停止しました。"},
    // ERROR_DRIVE_LOCKED
    {108, u"ディスクは使用中か､ 他のプロセスによってロックされています。"},
    // ERROR_BROKEN_PIPE
    {109, u"パイプは終了しました。"},
    // ERROR_BUFFER_OVERFLOW
    {111, u"ファイル名が長すぎます。"},
    // ERROR_DISK_FULL
    {112, u"ディスクに十分な空き領域がありません。"},
    // ERROR_INVALID_TARGET_HANDLE
    {114, u"対象の内部ファイル識別子が正しくありません。"},
    // ERROR_INVALID_CATEGORY
    {117, u"アプリケーション プログラムから呼び出された IOCTL が正しくありません。"},
    // ERROR_INVALID_VERIFY_SWITCH
    {118, u"書き込み後の照合スイッチのパラメータ値が正しくありません。"},
    // ERROR_BAD_DRIVER_LEVEL
    {119, u"システムは要求されたコマンドをサポートしていません。"},
    // ERROR_CALL_NOT_IMPLEMENTED
    {120, u"この関数はこのシステムではサポートされていません。"},
    // ERROR_INSUFFICIENT_BUFFER
    {122, u"システム コールに渡されたデータ領域が小さすぎます。"},
    // ERROR_INVALID_NAME
    {123, u"ファイル名､ ディレクトリ名､ またはボリューム ラベルの構文が間違っています。"},
    // ERROR_INVALID_LEVEL
    {124, u"システム コールのレベルが正しくありません。"},
    // ERROR_CHILD_NOT_COMPLETE
    {129, u"引数 アプリケーションは Win32 モードでは実行できません。"},
    // ERROR_DIRECT_ACCESS_HANDLE
    {130, u"直接ディスク アクセス以外の操作に､ 開いているディスク パーティションのファイル "
          u"ハンドルを使おうとしました。"},
    // ERROR_IS_JOIN_TARGET
    {133, u"既に JOIN されたドライブを含むドライブに､ JOIN または SUBST コマンドは使えません。"},
    // ERROR_IS_JOINED
    {134, u"既に JOIN されたドライブに JOIN または SUBST コマンドを使おうとしました。"},
    // ERROR_IS_SUBSTED
    {135, u"既に SUBST されたドライブに JOIN または SUBST コマンドを使おうとしました。"},
    // ERROR_JOIN_TO_JOIN
    {138, u"JOIN されたドライブのディレクトリにドライブを JOIN しようとしました。"},
    // ERROR_BUSY_DRIVE
    {142, u"現在 JOIN または SUBST を実行することはできません。"},
    // ERROR_DIR_NOT_ROOT
    {144, u"ディレクトリはルート ディレクトリのサブディレクトリではありません。"},
    // ERROR_DIR_NOT_EMPTY
    {145, u"ディレクトリが空ではありません。"},
    // ERROR_IS_SUBST_PATH
    {146, u"指定されたパスは SUBST で使われています。"},
    // ERROR_IS_JOIN_PATH
    {147, u"この操作を実行するのに十分なリソースがありません。"},
    // ERROR_IS_SUBST_TARGET
    {149, u"SUBST されたドライブのディレクトリに､ ドライブを JOIN または SUBST しようとしました。"},
    // ERROR_INVALID_EVENT_COUNT
    {151, u"待機するイベントの数が正しくありません。"},
    // ERROR_INVALID_LIST_FORMAT
    {153, u"待機するイベントのリストが正しくありません。"},
    // ERROR_DISCARDED
    {157, u"セグメントは既に破棄されているため､ ロックできません。"},
    // ERROR_BAD_THREADID_ADDR
    {159, u"スレッド ID のアドレスが正しくありません。"},
    // ERROR_BAD_ARGUMENTS
    {160, u"プログラムに渡された引数の文字列が正しくありません。"},
    // ERROR_BAD_PATHNAME
    {161, u"指定されたパスは無効です。"},
    // ERROR_BUSY
    {170, u"要求したリソースは使用中です。"},
    // ERROR_CANCEL_VIOLATION
    {173, u"取り消す領域に対するロック要求は未解決です。"},
    // ERROR_ATOMIC_LOCKS_NOT_SUPPORTED
    {174, u"ファイル システムはロックの種類の一括変更をサポートしていません。"},
    // ERROR_INVALID_SEGMENT_NUMBER
    {180, u"システムは正しくないセグメント番号を検出しました。"},
    // ERROR_INVALID_ORDINAL
    {182, kCannotRun},
    // ERROR_ALREADY_EXISTS
    {183, u"既に存在するファイルを作成することはできません。"},
    // ERROR_INVALID_FLAG_NUMBER
    {186, u"渡されたフラグが正しくありません。"},
    // ERROR_INVALID_STARTING_CODESEG
    {188, kCannotRun},
    // ERROR_INVALID_STACKSEG
    {189, kCannotRun},
    // ERROR_INVALID_MODULETYPE
    {190, kCannotRun},
    // ERROR_INVALID_EXE_SIGNATURE
    {191, u"引数 を Win32 モードで実行することはできません。"},
    // ERROR_EXE_MARKED_INVALID
    {192, kCannotRun},
    // ERROR_BAD_EXE_FORMAT
    {193, u"引数 は有効な Win32 アプリケーションではありません。"},
    // ERROR_ITERATED_DATA_EXCEEDS_64k
    {194, kCannotRun},
    // ERROR_INVALID_MINALLOCSIZE
    {195, kCannotRun},
    // ERROR_DYNLINK_FROM_INVALID_RING
    {196, kCannotRun},
    // ERROR_IOPL_NOT_ENABLED
    {197, u"現在､ オペレーティング システムは､ このアプリケーションを実行するように構成されていません。"},
    // ERROR_INVALID_SEGDPL
    {198, kCannotRun},
    // ERROR_AUTODATASEG_EXCEEDS_64k
    {199, kCannotRun},
    // ERROR_INFLOOP_IN_RELOC_CHAIN
    {202, kCannotRun},
    // ERROR_ENVVAR_NOT_FOUND
    {203, u"入力された環境オプションが見つかりませんでした。"},
    // ERROR_FILENAME_EXCED_RANGE
    {206, u"ファイル名または拡張子が長すぎます。"},
    // ERROR_INVALID_SIGNAL_NUMBER
    {209, u"シグナル番号が正しくありません。"},
    // ERROR_BAD_PIPE
    {230, u"パイプの状態が無効です。"},
    // ERROR_INVALID_EA_NAME
    {254, u"指定された拡張属性名が無効です。"},
    // ERROR_EA_LIST_INCONSISTENT
    {255, u"拡張属性に矛盾があります。"},
    // ERROR_CANNOT_COPY
    {266, u"コピー機能を使用できません。"},
    // ERROR_DIRECTORY
    {267, u"ディレクトリ名が無効です。"},
    // ERROR_EAS_DIDNT_FIT
    {275, u"拡張属性がバッファに収まりませんでした。"},
    // ERROR_EA_FILE_CORRUPT
    {276, u"マウントされたファイル システム上の拡張属性ファイルが壊れています。"},
    // ERROR_EA_TABLE_FULL
    {277, u"拡張属性テーブル ファイルがいっぱいです。"},
    // ERROR_INVALID_EA_HANDLE
    {278, u"指定された拡張属性ハンドルが無効です。"},
    // ERROR_EAS_NOT_SUPPORTED
    {282, u"マウントされたファイル システムは拡張属性をサポートしていません。"},
    // ERROR_INVALID_ADDRESS
    {487, u"無効なアドレスにアクセスしようとしました。"},
    // ERROR_ARITHMETIC_OVERFLOW
    {534, u"演算結果が 32 ビットを超えました。"},
    // ERROR_EA_ACCESS_DENIED
    {994, u"拡張属性へのアクセスは拒否されました。"},
    // ERROR_IO_INCOMPLETE
    {996, u"重複I/Oイベントがシグナル状態ではありません。"},
    // ERROR_IO_PENDING
    {997, u"重複I/O操作が進行中です。"},
    // ERROR_INVALID_MESSAGE
    {1002, u"ウィンドウは送信されたメッセージを処理できません。"},
    // ERROR_CAN_NOT_COMPLETE
    {1003, u"この関数を完了できません。"},
    // ERROR_INVALID_FLAGS
    {1004, u"フラグが無効です。"},
    // ERROR_FILE_INVALID
    {1006, u"ファイルを含むボリュームが外部から変更されたため､ 開いているファイルは無効になりました。"},
    // ERROR_FULLSCREEN_MODE
    {1007, u"アプリケーションが全画面モードで実行されているため､ 要求された操作を実行できません。"},
    // ERROR_BADDB
    {1009, u"構成レジストリ データベースが壊れています。"},
    // ERROR_BADKEY
    {1010, u"構成レジストリ キーが無効です。"},
    // ERROR_CANTOPEN
    {1011, u"構成レジストリ キーを開けませんでした。"},
    // ERROR_CANTREAD
    {1012, u"構成レジストリ キーを読み取れませんでした。"},
    // ERROR_CANTWRITE
    {1013, u"構成レジストリ キーに書き込めませんでした。"},
    // ERROR_CHILD_MUST_BE_VOLATILE
    {1021, u"揮発性の親キーの下に固定のサブキーを作成することはできません。"},
    // ERROR_DEPENDENT_SERVICES_RUNNING
    {1051, u"依存する他のサービスが実行中のため､ 停止の制御を送ることはできません。"},
    // ERROR_INVALID_SERVICE_CONTROL
    {1052, u"要求された制御はこのサービスに対して無効です。"},
    // ERROR_INVALID_SERVICE_ACCOUNT
    {1057, u"アカウント名が無効であるか存在しないか､ 指定されたアカウント名のパスワードが無効です。"},
    // ERROR_CIRCULAR_DEPENDENCY
    {1059, u"サービスの依存関係が循環しています。"},
    // ERROR_FAILED_SERVICE_CONTROLLER_CONNECT
    {1063, u"サービス プロセスがサービス コントローラに接続できませんでした。"},
    // ERROR_EXCEPTION_IN_SERVICE
    {1064, u"制御要求を処理している間に､ サービスで例外が発生しました。"},
    // ERROR_DATABASE_DOES_NOT_EXIST
    {1065, u"指定されたデータベースは存在しません。"},
    // ERROR_INVALID_SERVICE_LOCK
    {1071, u"指定されたサービス データベースのロックは無効です。"},
    // ERROR_ALREADY_RUNNING_LKG
    {1074, u"システムは現在､ 前回正常起動時の構成で実行されています。"},
    // ERROR_BOOT_ALREADY_ACCEPTED
    {1076, u"現在の起動は､ 既に前回正常起動時の制御セットとして受け付けられています。"},
    // ERROR_DUPLICATE_SERVICE_NAME
    {1078, u"その名前は既にサービス名またはサービス表示名として使われています。"},
    // ERROR_END_OF_MEDIA
    {1100, u"テープの物理的な終端に達しました。"},
    // ERROR_FILEMARK_DETECTED
    {1101, u"テープのアクセスがファイルマークに達しました。"},
    // ERROR_BEGINNING_OF_MEDIA
    {1102, u"テープまたはパーティションの先頭に達しました。"},
    // ERROR_INVALID_BLOCK_LENGTH
    {1106, u"テープ上の次のブロックのサイズが正しくありません。"},
    // ERROR_DEVICE_NOT_PARTITIONED
    {1107, u"テープの読み込み中にパーティション情報が見つかりませんでした。"},
    // ERROR_BUS_RESET
    {1111, u"I/Oバスのリセットが検出されました。"},
    // ERROR_DLL_INIT_FAILED
    {1114, u"ダイナミック リンク ライブラリ (DLL) の初期化ルーチンが失敗しました。"},
    // ERROR_IO_DEVICE
    {1117, u"I/Oデバイス エラーのため要求を実行できませんでした。"},
    // ERROR_IRQ_BUSY
    {1119, u"他のデバイスと IRQ を共有しているため､ シリアル デバイスを開けません。"},
    // ERROR_COUNTER_TIMEOUT
    {1121, u"シリアルI/Oのタイムアウトです。"},
    // ERROR_FLOPPY_ID_MARK_NOT_FOUND
    {1122, u"フロッピー ディスクのアクセス中に ID アドレス マークが見つかりませんでした。"},
    // ERROR_FLOPPY_WRONG_CYLINDER
    {1123, u"フロッピー ディスクのセクタ ID フィールドが､ コントローラのトラック アドレスと一致しません。"},
    // ERROR_FLOPPY_UNKNOWN_ERROR
    {1124, u"フロッピー ディスク コントローラが認識できないエラーを報告しました。"},
    // ERROR_FLOPPY_BAD_REGISTERS
    {1125, u"フロッピー ディスク コントローラのレジスタの値が矛盾しています。"},
    // ERROR_DISK_RECALIBRATE_FAILED
    {1126, u"ハード ディスクのアクセス中に､ 再調整の操作が失敗しました。"},
    // ERROR_DISK_OPERATION_FAILED
    {1127, u"ハード ディスクのアクセス中に､ 再試行してもディスク操作が失敗しました。"},
    // ERROR_DISK_RESET_FAILED
    {1128, u"ハード ディスクのアクセス中にディスク コントローラのリセットが必要になりましたが､ "
           u"リセットも失敗しました。"},
    // ERROR_EOM_OVERFLOW
    {1129, u"テープの物理的な終端を越えて処理しようとしました。"},
    // ERROR_BAD_DEVICE
    {1200, u"指定されたデバイス名は無効です。"},
    // ERROR_CONNECTION_UNAVAIL
    {1201, u"デバイスは現在接続されていませんが､ 接続は記憶されています。"},
    // ERROR_DEVICE_ALREADY_REMEMBERED
    {1202, u"ローカル デバイス名には､ 既に別のネットワーク リソースへの接続が記憶されています。"},
    // ERROR_BAD_PROVIDER
    {1204, u"指定されたネットワーク プロバイダ名は無効です。"},
    // ERROR_CANNOT_OPEN_PROFILE
    {1205, u"ネットワーク接続のプロファイルを開けません。"},
    // ERROR_BAD_PROFILE
    {1206, u"ネットワーク接続のプロファイルが壊れています。"},
    // ERROR_EXTENDED_ERROR
    {1208, u"拡張エラーが発生しました。"},
    // ERROR_INVALID_GROUPNAME
    {1209, u"グループ名の形式が正しくありません。"},
    // ERROR_INVALID_COMPUTERNAME
    {1210, u"コンピュータ名の形式が正しくありません。"},
    // ERROR_INVALID_EVENTNAME
    {1211, u"イベント名の形式が正しくありません。"},
    // ERROR_INVALID_DOMAINNAME
    {1212, u"ドメイン名の形式が正しくありません。"},
    // ERROR_INVALID_SERVICENAME
    {1213, u"サービス名の形式が正しくありません。"},
    // ERROR_INVALID_NETNAME
    {1214, u"ネットワーク名の形式が正しくありません。"},
    // ERROR_INVALID_SHARENAME
    {1215, u"共有名の形式が正しくありません。"},
    // ERROR_INVALID_PASSWORDNAME
    {1216, u"パスワードの形式が正しくありません。"},
    // ERROR_INVALID_MESSAGENAME
    {1217, u"メッセージ名の形式が正しくありません。"},
    // ERROR_INVALID_MESSAGEDEST
    {1218, u"メッセージの宛先の形式が正しくありません。"},
    // ERROR_DUP_DOMAINNAME
    {1221, u"ワークグループ名またはドメイン名は､ ネットワーク上の他のコンピュータで既に使われています。"},
    // ERROR_INVALID_OWNER
    {1307, u"このセキュリティ ID は､ このオブジェクトの所有者として割り当てることができません。"},
    // ERROR_INVALID_PRIMARY_GROUP
    {1308,
     u"このセキュリティ ID は､ このオブジェクトのプライマリ グループとして割り当てることができません。"},
    // ERROR_CANT_DISABLE_MANDATORY
    {1310, u"必須グループは無効にできません。"},
    // ERROR_INVALID_ACCOUNT_NAME
    {1315, u"アカウント名の形式が正しくありません。"},
    // ERROR_GROUP_EXISTS
    {1318, u"指定されたグループは既に存在します。"},
    // ERROR_ILL_FORMED_PASSWORD
    {1324, u"パスワードの構成が正しくありません。"},
    // ERROR_ACCOUNT_RESTRICTION
    {1327, u"ユーザー アカウントの制限のため､ ログオンできません。"},
    // ERROR_INVALID_LOGON_HOURS
    {1328, u"ログオン時間の制限のため､ 現在ログオンできません。"},
    // ERROR_INVALID_WORKSTATION
    {1329, u"このコンピュータからのログオンは許可されていません。"},
    // ERROR_ACCOUNT_DISABLED
    {1331, u"アカウントが無効になっているため､ ログオンできません。"},
    // ERROR_INVALID_SUB_AUTHORITY
    {1335, u"サブ機関の値が無効です。"},
    // ERROR_INVALID_ACL
    {1336, u"アクセス制御リスト (ACL) の構造が無効です。"},
    // ERROR_INVALID_SID
    {1337, u"セキュリティ ID の構造が無効です。"},
    // ERROR_INVALID_SECURITY_DESCR
    {1338, u"セキュリティ記述子の構造が無効です。"},
    // ERROR_INVALID_ID_AUTHORITY
    {1343, u"識別機関の値が無効です。"},
    // ERROR_ALLOTTED_SPACE_EXCEEDED
    {1344, u"セキュリティ情報を更新するためのメモリが足りません。"},
    // ERROR_INVALID_GROUP_ATTRIBUTES
    {1345, u"指定された属性は無効か､ グループ全体の属性と互換性がありません。"},
    // ERROR_BAD_IMPERSONATION_LEVEL
    {1346, u"要求された偽装レベルが指定されていないか､ 無効です。"},
    // ERROR_CANT_OPEN_ANONYMOUS
    {1347, u"匿名レベルのセキュリティ トークンは開けません。"},
    // ERROR_BAD_VALIDATION_CLASS
    {1348, u"要求された検証情報クラスが無効です。"},
    // ERROR_BAD_TOKEN_TYPE
    {1349, u"トークンの種類がこの操作には適していません。"},
    // ERROR_CANT_ACCESS_DOMAIN_INFO
    {1351, u"ドメイン コントローラにアクセスできないか､ ドメインの情報を取得できませんでした。"},
    // ERROR_INVALID_SERVER_STATE
    {1352, u"セキュリティ アカウント マネージャまたはローカル セキュリティ機関のサーバーの状態が､ "
           u"この操作に適していません。"},
    // ERROR_INVALID_DOMAIN_STATE
    {1353, u"ドメインの状態がこの操作に適していません。"},
    // ERROR_INVALID_DOMAIN_ROLE
    {1354, u"この操作はドメインのプライマリ ドメイン コントローラでのみ実行できます。"},
    // ERROR_DOMAIN_EXISTS
    {1356, u"指定されたドメインは既に存在します。"},
    // ERROR_DOMAIN_LIMIT_EXCEEDED
    {1357, u"サーバーごとのドメイン数の上限を超えようとしました。"},
    // ERROR_INTERNAL_DB_CORRUPTION
    {1358, u"ディスク上のデータが壊れているか､ 内部のデータ構造に矛盾があるため､ 操作を完了できません。"},
    // ERROR_INTERNAL_ERROR
    {1359, u"内部エラーが発生しました。"},
    // ERROR_GENERIC_NOT_MAPPED
    {1360, u"汎用のアクセスの種類が､ 固有のアクセスの種類に割り当て済みのアクセス マスクに含まれています。"},
    // ERROR_BAD_DESCRIPTOR_FORMAT
    {1361, u"セキュリティ記述子の形式が正しくありません (絶対形式または自己相対形式)。"},
    // ERROR_BAD_LOGON_SESSION_STATE
    {1365, u"ログオン セッションの状態がこの操作に適していません。"},
    // ERROR_INVALID_LOGON_TYPE
    {1367, u"無効なログオンの種類が要求されました。"},
    // ERROR_CANNOT_IMPERSONATE
    {1368, u"名前付きパイプからデータを読み取るまで､ 偽装することはできません。"},
    // ERROR_ALIAS_EXISTS
    {1379, u"指定されたローカル グループは既に存在します。"},
    // ERROR_INTERNAL_DB_ERROR
    {1383, u"ローカル セキュリティ機関のデータベースに内部の矛盾があります。"},
    // ERROR_INVALID_MEMBER
    {1388, u"メンバのアカウントの種類が正しくないため､ ローカル グループにメンバを追加できません。"},
    // ERROR_FILE_CORRUPT
    {1392, u"ファイルまたはディレクトリが壊れているため､ 読み取れません。"},
    // ERROR_DISK_CORRUPT
    {1393, u"ディスク構造が壊れているため､ 読み取れません。"},
    // ERROR_INVALID_WINDOW_HANDLE
    {1400, u"ウィンドウ ハンドルが無効です。"},
    // ERROR_INVALID_MENU_HANDLE
    {1401, u"メニュー ハンドルが無効です。"},
    // ERROR_INVALID_CURSOR_HANDLE
    {1402, u"カーソル ハンドルが無効です。"},
    // ERROR_INVALID_ACCEL_HANDLE
    {1403, u"アクセラレータ テーブル ハンドルが無効です。"},
    // ERROR_INVALID_HOOK_HANDLE
    {1404, u"フック ハンドルが無効です。"},
    // ERROR_INVALID_DWP_HANDLE
    {1405, u"複数のウィンドウの位置の構造体を示すハンドルが無効です。"},
    // ERROR_CANNOT_FIND_WND_CLASS
    {1407, u"ウィンドウ クラスが見つかりません。"},
    // ERROR_HOTKEY_ALREADY_REGISTERED
    {1409, u"ホット キーは既に登録されています。"},
    // ERROR_CLASS_ALREADY_EXISTS
    {1410, u"クラスは既に存在します。"},
    // ERROR_CLASS_DOES_NOT_EXIST
    {1411, u"クラスが存在しません。"},
    // ERROR_CLASS_HAS_WINDOWS
    {1412, u"このクラスにはまだ開いているウィンドウがあります。"},
    // ERROR_INVALID_INDEX
    {1413, u"インデックスが無効です。"},
    // ERROR_INVALID_ICON_HANDLE
    {1414, u"アイコン ハンドルが無効です。"},
    // ERROR_CLIPBOARD_NOT_OPEN
    {1418, u"このスレッドはクリップボードを開いていません。"},
    // ERROR_HOTKEY_NOT_REGISTERED
    {1419, u"ホット キーは登録されていません。"},
    // ERROR_CONTROL_ID_NOT_FOUND
    {1421, u"コントロール ID が見つかりません。"},
    // ERROR_INVALID_COMBOBOX_MESSAGE
    {1422, u"エディット コントロールがないため､ コンボ ボックスのメッセージは無効です。"},
    // ERROR_INVALID_EDIT_HEIGHT
    {1424, u"高さは 256 未満でなければなりません。"},
    // ERROR_DC_NOT_FOUND
    {1425, u"デバイス コンテキスト (DC) のハンドルが無効です。"},
    // ERROR_INVALID_HOOK_FILTER
    {1426, u"フック プロシージャの種類が無効です。"},
    // ERROR_INVALID_FILTER_PROC
    {1427, u"フック プロシージャが無効です。"},
    // ERROR_HOOK_NEEDS_HMOD
    {1428, u"モジュール ハンドルなしでは､ 非ローカル フックを設定できません。"},
    // ERROR_GLOBAL_ONLY_HOOK
    {1429, u"このフック プロシージャはグローバルにのみ設定できます。"},
    // ERROR_HOOK_NOT_INSTALLED
    {1431, u"フック プロシージャがインストールされていません。"},
    // ERROR_INVALID_LB_MESSAGE
    {1432, u"リスト ボックスのメッセージが無効です。"},
    // ERROR_DESTROY_OBJECT_OF_OTHER_THREAD
    {1435, u"別のスレッドが作成したオブジェクトは破棄できません。"},
    // ERROR_CHILD_WINDOW_MENU
    {1436, u"子ウィンドウにはメニューを設定できません。"},
    // ERROR_INVALID_MSGBOX_STYLE
    {1438, u"メッセージ ボックスのスタイルが無効です。"},
    // ERROR_INVALID_SPI_VALUE
    {1439, u"システム パラメータの値が無効です。"},
    // ERROR_HWNDS_HAVE_DIFF_PARENT
    {1441, u"複数のウィンドウの位置の構造体に含まれるウィンドウの親が同じではありません。"},
    // ERROR_INVALID_GW_COMMAND
    {1443, u"ウィンドウ取得のコマンドが無効です。"},
    // ERROR_INVALID_THREAD_ID
    {1444, u"スレッド ID が無効です。"},
    // ERROR_INVALID_SCROLLBAR_RANGE
    {1448, u"スクロール バーの範囲が大きすぎます。"},
    // ERROR_INVALID_SHOWWIN_COMMAND
    {1449, u"ウィンドウの表示コマンドが無効です。"},
    // ERROR_EVENTLOG_FILE_CORRUPT
    {1500, u"イベント ログ ファイルが壊れています。"},
    // ERROR_EVENTLOG_CANT_START
    {1501, u"イベント ログ ファイルを開けないため､ イベント ログ サービスを開始できません。"},
    // ERROR_EVENTLOG_FILE_CHANGED
    {1503, u"読み取りの間にイベント ログ ファイルが変更されました。"},
    // EPT_S_INVALID_ENTRY
    {1751, u"エンドポイント マッパーのエントリが無効です。"},
    // EPT_S_CANT_PERFORM_OP
    {1752, u"エンドポイント マッパーのデータベースに対する操作を実行できません。"},
    // EPT_S_NOT_REGISTERED
    {1753, u"エンドポイント マッパーから使用できるエンドポイントはもうありません。"},
    // ERROR_INVALID_USER_BUFFER
    {1784, u"指定されたユーザー バッファはこの操作に対して無効です。"},
    // ERROR_ACCOUNT_EXPIRED
    {1793, u"ユーザー アカウントの有効期限が切れています。"},
    // ERROR_INVALID_SEPARATOR_FILE
    {1799, u"指定された区切りページ ファイルが無効です。"},
    // ERROR_INVALID_PRIORITY
    {1800, u"指定された優先順位が無効です。"},
    // ERROR_INVALID_PRINTER_NAME
    {1801, u"プリンタ名が無効です。"},
    // ERROR_INVALID_PRINTER_COMMAND
    {1803, u"プリンタ コマンドが無効です。"},
    // ERROR_INVALID_DATATYPE
    {1804, u"指定されたデータ型が無効です。"},
    // ERROR_INVALID_ENVIRONMENT
    {1805, u"指定された環境が無効です。"},
    // ERROR_DOMAIN_TRUST_INCONSISTENT
    {1810, u"指定されたドメインの名前またはセキュリティ ID が､ そのドメインの信頼情報と一致しません。"},
    // EPT_S_CANT_CREATE
    {1899, u"エンドポイント マッパーのデータベースのエントリを作成できませんでした。"},
    // NERR_BadUsername
    {2202, u"ユーザー名またはグループ名のパラメータが無効です。"},
    // NERR_DevInUse
    {2404, u"デバイスは実行中のプロセスが使用しているため､ 切断できません。"},
};

// Turns the rows into a hash at the first call and hands out the same hash from then on, so a text
// is found by its key instead of by scanning kRows. Row order therefore has no effect on a lookup;
// the ascending codes only help a reader to find one. The const reference keeps callers from
// adding or changing entries. Both public functions below go through here, so the count and the
// texts come from the same data.
const QHash<qint32, QString> &table()
{
    // The lambda is called on the spot and its result initialises the static. C++ runs that
    // initialisation once, and a second thread that arrives meanwhile waits for it to finish. This
    // matters because the last error is kept per thread, so more than one thread may ask for a
    // text. Afterwards the hash is only read, which needs no lock. It is destroyed at program
    // exit, so the destructor of a static object built before the first call must not ask for a
    // text.
    static const QHash<qint32, QString> t = [] {
        // Filled as a separate, non-const object because t itself is const and takes no entries
        // once it exists.
        QHash<qint32, QString> h;
        // A code listed twice would not fail: insert replaces the value of an existing key, so the
        // later row wins silently. With two rows for 5, only the second text would be found, and
        // the pair would add one entry, not two. fromUtf16 gets no length, so it reads up to the
        // zero that ends the literal; it copies the characters, so the hash does not point back
        // into kRows. Rows that share kCannotRun, such as 182 and 188, become separate entries
        // with equal texts, so a text cannot be turned back into its code.
        for (const Row &row : kRows)
            h.insert(row.code, QString::fromUtf16(row.text));
        // Hands the filled hash to t without copying the entries: the local is built in place or
        // moved, and QHash shares its data in any case.
        return h;
    }();
    // The reference stays valid after the return because t is static, not a local of this one
    // call.
    return t;
}

} // namespace

// Looks the code up as it stands, without asking the operating system, so the words do not depend
// on the system's language. Code 2 gives the text of ERROR_FILE_NOT_FOUND; 0 and 3 have no row and
// give an empty string. No row holds an empty text, so isEmpty() on the result tells whether the
// code is known. Pass only Win32 codes, because the numbers in vberr overlap with them:
// TypeMismatch is 13, which here gives the text of ERROR_INVALID_DATA, and Overflow is 6, which
// gives that of ERROR_INVALID_HANDLE.
QString Win32ErrorText(qint32 code)
{
    // For a missing key value() returns a default-constructed QString and adds no entry, so asking
    // for unknown codes does not make the table grow. The result shares its characters with the
    // entry until one of them is changed, so a caller may edit its string without altering the
    // table. The placeholder 引数 in texts such as 193 is returned as written. A caller that
    // replaces it must go by the code, since row 160 uses the same word as a normal part of its
    // sentence.
    return table().value(code);
}

// Counts distinct codes, not rows of kRows: the number comes from the built hash, where a repeated
// code has merged into one entry. A result smaller than the number of rows therefore means that a
// code is listed twice. The call may be the first use of the table, and then it builds it.
int Win32ErrorTableSize()
{
    // The cast is explicit because the size type of QHash depends on the Qt version and can be
    // wider than int; a few hundred rows are far within the range of int.
    return static_cast<int>(table().size());
}
